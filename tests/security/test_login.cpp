// labels: backends
#include "core/security/CurrentOperator.h"
#include "core/security/PasswordHash.h"
#include "gui/app/TMAIN.h"
#include "gui/security/Tloginform.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace sd;
using sdtest::find;

namespace {

// An operator row with the given password (stored as given) and flags.
void addOperator(sdtest::ProgramFolderFixture& fx, const QString& number, const QString& name,
                 const QVariant& stored, const QList<int>& flags) {
    // Both lists start with the three bound fields and then grow together, so every column keeps
    // its value at the same position.
    QString columns = QStringLiteral("操作员, 姓名, 密码");
    QString values = QStringLiteral("?, ?, ?");
    // The flag columns are named by bare numbers and must be quoted to be read as identifiers.
    // With flags {2, 6, 11}, columns 2, 6 and 11 get 1 and the other fourteen get 0; a number
    // outside 1 to 17 is silently ignored.
    for (int flag = 1; flag <= 17; ++flag) {
        columns += QStringLiteral(", \"%1\"").arg(flag);
        values += flags.contains(flag) ? QStringLiteral(", 1") : QStringLiteral(", 0");
    }
    fx.exec(QStringLiteral("insert into 操作员 (") + columns + QStringLiteral(") values (") + values +
                QLatin1Char(')'),
            {number, name, stored});
}

// Member order matters: fx is built first and destroyed last, so the database fixture outlives the
// main window and the login form. Rows that a slot wants to pick are added after construction but
// before open().
struct LoginSetup {
    sdtest::ProgramFolderFixture fx;
    TMAIN main;
    Tloginform form;
    LoginSetup() {
        // Clears what an earlier slot left in the shared record; otherwise a failed login could
        // not be told by an empty number.
        CurrentOperator() = {};
        main.connectLogin(&form);
    }
    void open() {
        form.show();
        // QVERIFY returns only from this helper. A failure is recorded, but the calling slot
        // carries on.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }
    void pick(const QString& number) {
        form.cbusername->setFocus();
        // findText() gives -1 for a number that is not in the list, which would clear the
        // selection, so the operator must already be listed.
        form.cbusername->setCurrentIndex(form.cbusername->findText(number));
    }
    // Logs in through Enter in the password box, while other slots click button1, so both ways are
    // covered.
    void login(const QString& password) {
        sdtest::typeInto(form.edtpassword, password);
        sdtest::pressEnter(form.edtpassword);
    }
};

} // namespace

class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void administratorWithEmptyPasswordLogsInWithEveryCommand() {
        LoginSetup s;
        s.open();
        QCOMPARE(s.form.windowTitle(), QStringLiteral("进入系统"));
        QCOMPARE(s.form.cbusername->currentText(), QStringLiteral("0001"));
        QCOMPARE(s.form.Edit1->text(), QStringLiteral("系统管理员"));
        QCOMPARE(s.form.Label3->text(), QStringLiteral("系统管理员初始密码为 空"));
        sdtest::click(s.form.button1);
        QCOMPARE(s.form.result(), int(QDialog::Accepted));
        QVERIFY(sdtest::messages().isEmpty());
        QCOMPARE(CurrentOperator().Number, QStringLiteral("0001"));
        QCOMPARE(CurrentOperator().LoginPassword, QString());
        // The main window learns of the login through connectLogin(), so this text and the enabled
        // commands show that the connection works.
        QCOMPARE(s.main.RzStatusPane1->text(), QStringLiteral("当前用户为:0001"));
        for (Permission p : kAllPermissions)
            QVERIFY(s.main.guardedAction(p)->isEnabled());
        QVERIFY(s.main.NLog->isEnabled());
    }

    void fourWrongThenRightLogsIn() {
        LoginSetup s;
        addOperator(s.fx, QStringLiteral("0002"), QStringLiteral("王丽"),
                    HashOperatorPassword(QStringLiteral("1234")), {});
        s.open();
        // Wrong passwords count over the whole dialog, whichever operator was chosen.
        for (const QString& number : {QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0001"),
                                      QStringLiteral("0002")}) {
            s.pick(number);
            s.login(QStringLiteral("nein"));
            QCOMPARE(sdtest::lastMessage(), QStringLiteral("密码错误，请重新输入！"));
            QCOMPARE(s.form.edtpassword->text(), QString());
            QVERIFY(s.form.isVisible());
        }
        QCOMPARE(Dialogs::shown().last().caption, QStringLiteral("提示"));
        QCOMPARE(Dialogs::shown().last().icon, Dialogs::Icon::Error);
        s.pick(QStringLiteral("0002"));
        QCOMPARE(s.form.Edit1->text(), QStringLiteral("王丽"));
        s.login(QStringLiteral("1234"));
        QCOMPARE(s.form.result(), int(QDialog::Accepted));
        QCOMPARE(CurrentOperator().Number, QStringLiteral("0002"));
        QCOMPARE(CurrentOperator().LoginPassword, QStringLiteral("1234"));
    }

    void fifthWrongPasswordEndsTheLogin() {
        LoginSetup s;
        s.open();
        // Operator 0001 has an empty password, so "x" is wrong each time. The fifth failure shows
        // the closing message in place of the usual one, hence five messages and not six.
        for (int i = 0; i < 5; ++i)
            s.login(QStringLiteral("x"));
        QCOMPARE(sdtest::messages().size(), 5);
        QCOMPARE(sdtest::lastMessage(), QStringLiteral("密码错误超过五次，软件将被关闭！"));
        QCOMPARE(s.form.result(), int(QDialog::Rejected));
        // Rejected is also the result of a dialog that has not finished yet, so it is the hidden
        // form that proves the login has ended.
        QVERIFY(!s.form.isVisible());
        QVERIFY(CurrentOperator().Number.isEmpty());
    }

    void unknownUserIsRefused() {
        LoginSetup s;
        s.open();
        // Sets text that has no entry in the list, as if the number had been typed.
        s.form.cbusername->setEditText(QStringLiteral("9999"));
        sdtest::click(s.form.button1);
        QCOMPARE(sdtest::lastMessage(), QStringLiteral("不存在的用户！"));
        QCOMPARE(Dialogs::shown().last().icon, Dialogs::Icon::Error);
        QCOMPARE(s.form.result(), int(QDialog::Rejected));
        QVERIFY(s.form.isVisible());
        // With no operators at all every attempt is refused the same way.
        s.fx.exec(QStringLiteral("delete from 操作员"));
        // The form is already open when the rows are deleted, so its show handler is run again by
        // hand.
        s.form.FormShow();
        sdtest::click(s.form.button1);
        QCOMPARE(sdtest::lastMessage(), QStringLiteral("不存在的用户！"));
        // An unknown number is not counted as a wrong password, so it uses up none of the five
        // attempts.
        QCOMPARE(s.form.wrongPasswordCount(), 0);
    }

    void plainPasswordIgnoresCaseAndIsReplacedByItsHash() {
        LoginSetup s;
        addOperator(s.fx, QStringLiteral("0003"), QStringLiteral("李强"), QStringLiteral("lq8888"), {8});
        s.open();
        s.pick(QStringLiteral("0003"));
        // The stored text is still plain, so "LQ8888" matches "lq8888". A successful login then
        // replaces it with a hash, which is checked below with the lower-case spelling.
        s.login(QStringLiteral("LQ8888"));
        QCOMPARE(s.form.result(), int(QDialog::Accepted));
        const QString stored =
            s.fx.scalar(QStringLiteral("select 密码 from 操作员 where 操作员='0003'")).toString();
        QVERIFY(isPasswordHash(stored));
        QVERIFY(CheckOperatorPassword(stored, QStringLiteral("lq8888"), false));
    }

    void flagsSwitchTheGuardedCommands() {
        LoginSetup s;
        addOperator(s.fx, QStringLiteral("0004"), QStringLiteral("赵敏"), QString(), {2, 6, 11});
        s.open();
        s.pick(QStringLiteral("0004"));
        s.login(QString());
        QCOMPARE(s.form.result(), int(QDialog::Accepted));
        for (Permission p : kAllPermissions) {
            // The three flags set above must enable exactly these three permissions, and every
            // other guarded command must be off.
            bool expected = p == Permission::Backup || p == Permission::Customers || p == Permission::History;
            QCOMPARE(s.main.guardedAction(p)->isEnabled(), expected);
            // Not every guarded command has a toolbar button; a null pointer means there is none
            // to check.
            if (QToolButton* b = s.main.guardedButton(p))
                QCOMPARE(b->isEnabled(), expected);
        }
        QVERIFY(!s.main.N10->isEnabled());
        QVERIFY(!s.main.RzToolButton3->isEnabled());
        QVERIFY(!s.main.NLog->isEnabled()); // the audit log goes with the operators right
        // Unguarded commands stay enabled for everyone.
        for (QAction* a : {s.main.N11, s.main.N7, s.main.N8, s.main.N36, s.main.N37})
            QVERIFY(a->isEnabled());
        for (QToolButton* b : {s.main.RzToolButton7, s.main.RzToolButton8, s.main.RzToolButton9})
            QVERIFY(b->isEnabled());
    }

    // The number is checked when it is complete, not at every key.
    void aTypedNumberIsCheckedWhenComplete() {
        LoginSetup s;
        s.open();
        s.form.cbusername->setFocus();
        // With the preset number selected, the typed digits replace it instead of being added to
        // it.
        s.form.cbusername->lineEdit()->selectAll();
        QTest::keyClicks(s.form.cbusername, QStringLiteral("0001"));
        QCOMPARE(s.form.cbusername->currentText(), QStringLiteral("0001"));
        QCOMPARE(s.form.Edit1->text(), QStringLiteral("系统管理员"));
        QVERIFY(s.form.cbusername->hasFocus());
        // While typing, the box passes through "0", "00" and "000", none of them an operator. An
        // empty list shows that no partial number was reported as unknown.
        QVERIFY(sdtest::messages().isEmpty());
        QTest::keyClick(s.form.cbusername, Qt::Key_Return);
        QVERIFY(sdtest::messages().isEmpty());
        QVERIFY(s.form.edtpassword->hasFocus());
        sdtest::pressEnter(s.form.edtpassword);
        QCOMPARE(s.form.result(), int(QDialog::Accepted));
        QCOMPARE(CurrentOperator().Number, QStringLiteral("0001"));
    }

    void anUnknownTypedNumberIsRefusedOnEnter() {
        LoginSetup s;
        s.open();
        s.form.cbusername->setFocus();
        s.form.cbusername->lineEdit()->selectAll();
        QTest::keyClicks(s.form.cbusername, QStringLiteral("0009"));
        // Even the complete unknown number raises no message while typing; only the name box goes
        // empty. The refusal waits for Return.
        QVERIFY(sdtest::messages().isEmpty());
        QCOMPARE(s.form.Edit1->text(), QString());
        QTest::keyClick(s.form.cbusername, Qt::Key_Return);
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("不存在的用户！")});
        QVERIFY(s.form.cbusername->hasFocus());
        // The refused number stays selected and focused, so the next key typed overwrites it.
        QCOMPARE(s.form.cbusername->lineEdit()->selectedText(), QStringLiteral("0009"));
    }

    void quitEndsWithCancel() {
        LoginSetup s;
        s.open();
        sdtest::click(s.form.button2);
        QCOMPARE(s.form.result(), int(QDialog::Rejected));
        QVERIFY(sdtest::messages().isEmpty());
    }
};

SD_TEST_MAIN(TestLogin)
#include "test_login.moc"
