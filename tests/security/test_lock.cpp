// labels: backends
#include "core/security/CurrentOperator.h"
#include "core/security/PasswordHash.h"
#include "gui/app/TMAIN.h"
#include "gui/security/Tguaqi.h"
#include "gui/security/Txiugaimima.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace sd;

namespace {

// Gives back a default record while nothing has been shown, since last() must not be called on an
// empty Qt list; a comparison with the expected text then simply fails.
Dialogs::Shown lastShown() {
    return Dialogs::shown().isEmpty() ? Dialogs::Shown{} : Dialogs::shown().last();
}

// Reads the column straight from the database, so a test sees what was stored and not what a
// dialog reports. A null value and an empty string both come back as an empty QString.
QString storedPassword(sdtest::ProgramFolderFixture& fx, const QString& number) {
    return fx.scalar(QStringLiteral("select 密码 from 操作员 where 操作员=?"), {number}).toString();
}

} // namespace

// Qt Test runs the private slots one after another in the same process. CurrentOperator() is
// shared by them all, so each slot assigns it before it opens a dialog and does not rely on what
// an earlier slot left there.
class TestLock : public QObject {
    Q_OBJECT
private slots:
    void lockAndWakeNeedThePasswordExactlyAsTypedAtLogin() {
        sdtest::ProgramFolderFixture fx;
        // The operator's number, then the password as typed at login. Mixed case is needed here:
        // "abc" and "ABC" below differ from it in case alone and must both be refused.
        CurrentOperator() = {QStringLiteral("0001"), QStringLiteral("AbC")};
        Tguaqi lock;
        lock.show();
        QCOMPARE(lock.windowTitle(), QStringLiteral("暂时离开"));
        QVERIFY(lock.BitBtn1->isVisible() && lock.BitBtn2->isVisible());
        QVERIFY(!lock.BitBtn3->isVisible());

        sdtest::typeInto(lock.Edit1, QStringLiteral("abc"));
        sdtest::click(lock.BitBtn1);
        QCOMPARE(lastShown().text, QStringLiteral("对不起，密码错误！"));
        QCOMPARE(lastShown().caption, QStringLiteral("提示"));
        QCOMPARE(lastShown().icon, Dialogs::Icon::Error);
        QVERIFY(!lock.isLocked());
        QVERIFY(lock.BitBtn2->isVisible());

        sdtest::typeInto(lock.Edit1, QStringLiteral("AbC"));
        sdtest::click(lock.BitBtn1);
        QVERIFY(lock.isLocked());
        QCOMPARE(lock.windowTitle(), QStringLiteral("唤醒系统"));
        QCOMPARE(lock.GroupBox1->title(), QStringLiteral("唤醒系统"));
        QVERIFY(lock.BitBtn3->isVisible());
        QVERIFY(!lock.BitBtn1->isVisible() && !lock.BitBtn2->isVisible());
        // Locking has to empty the box. If the password stayed in it, a plain click on BitBtn3
        // would wake the system for whoever sits down next.
        QVERIFY(lock.Edit1->text().isEmpty());

        // Locked: neither Escape nor a close request gets past it, nor a wrong password.
        QTest::keyClick(lock.Edit1, Qt::Key_Escape);
        // Escape arrives as a key press and close() as a close event, so both ways out are tried
        // before visibility is checked.
        lock.close();
        QVERIFY(lock.isVisible());
        // The next check compares the whole message list, which would otherwise still begin with
        // the refusal from before locking.
        Dialogs::clearShown();
        sdtest::typeInto(lock.Edit1, QStringLiteral("ABC"));
        sdtest::click(lock.BitBtn3);
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("对不起，密码错误！")});
        QVERIFY(lock.isVisible());

        sdtest::typeInto(lock.Edit1, QStringLiteral("AbC"));
        sdtest::click(lock.BitBtn3);
        QCOMPARE(lastShown().text, QStringLiteral("系统已被成功唤醒！"));
        QCOMPARE(lastShown().caption, QStringLiteral("提示"));
        QCOMPARE(lastShown().icon, Dialogs::Icon::Information);
        QVERIFY(!lock.isVisible());
        QCOMPARE(lock.result(), int(QDialog::Accepted));
    }

    void enterPressesTheVisibleButton() {
        sdtest::ProgramFolderFixture fx;
        CurrentOperator() = {QStringLiteral("0001"), QStringLiteral("AbC")};
        Tguaqi lock;
        lock.show();
        sdtest::typeInto(lock.Edit1, QStringLiteral("AbC"));
        // The key goes to the edit box, not to a button, so the dialog must route it: to BitBtn1
        // while unlocked, to BitBtn3 once locked. The password is typed again in between because
        // locking empties the box.
        QTest::keyClick(lock.Edit1, Qt::Key_Return);
        QVERIFY(lock.isLocked());
        sdtest::typeInto(lock.Edit1, QStringLiteral("AbC"));
        QTest::keyClick(lock.Edit1, Qt::Key_Return);
        QCOMPARE(lastShown().text, QStringLiteral("系统已被成功唤醒！"));
        QCOMPARE(lock.result(), int(QDialog::Accepted));
    }

    void cancelLeavesOnlyBeforeLocking() {
        sdtest::ProgramFolderFixture fx;
        CurrentOperator() = {QStringLiteral("0001"), QString()};
        Tguaqi lock;
        lock.show();
        sdtest::click(lock.BitBtn2);
        QVERIFY(!lock.isVisible());
        QVERIFY(sdtest::messages().isEmpty());

        // An operator with an empty password locks and wakes with an empty box.
        Tguaqi again;
        again.show();
        sdtest::click(again.BitBtn1);
        QVERIFY(again.isLocked());
        sdtest::click(again.BitBtn3);
        // The list was empty before this second dialog, so a single entry also shows that locking
        // itself succeeds without a message.
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("系统已被成功唤醒！")});
        QVERIFY(!again.isVisible());
    }

    void toolbarButtonShowsAFreshModalLockScreen() {
        sdtest::ProgramFolderFixture fx;
        CurrentOperator() = {QStringLiteral("0001"), QStringLiteral("x")};
        TMAIN main;
        main.show();
        bool sawModal = false;
        // Must be queued before the click below: that click runs the modal dialog and returns only
        // after it has closed, so the zero timer fires inside the dialog's own event loop.
        QTimer::singleShot(0, &main, [&] {
            auto* lock = qobject_cast<Tguaqi*>(QApplication::activeModalWidget());
            // A QVERIFY here would leave only the lambda. Returning keeps sawModal false instead,
            // and the check after the click then fails the slot.
            if (!lock)
                return;
            sawModal = lock->isModal() && lock->parentWidget() == nullptr && !lock->isLocked();
            // Closes the dialog through its cancel button; without this the click that opened it
            // would never return.
            sdtest::click(lock->BitBtn2);
        });
        sdtest::click(main.RzToolButton8);
        QVERIFY(sawModal);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void passwordChangeChecksOldAndStoresTheHash() {
        sdtest::ProgramFolderFixture fx;
        // Stored as plain text, to show that the dialog accepts an old password not yet hashed,
        // and compares it with regard to case.
        fx.exec(QStringLiteral("insert into 操作员(操作员,姓名,密码) values('0002','王丽','Secret')"));
        CurrentOperator() = {QStringLiteral("0001"), QString()};
        Txiugaimima w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("修改操作人员密码"));
        QCOMPARE(w.Edit1->text(), QStringLiteral("0001"));

        // Another operator's number with that operator's old password; case matters here.
        sdtest::typeInto(w.Edit1, QStringLiteral("0002"));
        sdtest::typeInto(w.Edit2, QStringLiteral("secret"));
        sdtest::typeInto(w.Edit3, QStringLiteral("neu"));
        sdtest::typeInto(w.Edit4, QStringLiteral("neu"));
        sdtest::click(w.BitBtn1);
        QCOMPARE(lastShown().text, QStringLiteral("旧密码不正确！"));
        QCOMPARE(lastShown().caption, QStringLiteral("错误！"));
        QCOMPARE(lastShown().icon, Dialogs::Icon::Error);
        // A refused change must leave the row exactly as it was, so the plain text is not even
        // turned into a hash.
        QCOMPARE(storedPassword(fx, QStringLiteral("0002")), QStringLiteral("Secret"));

        sdtest::typeInto(w.Edit2, QStringLiteral("Secret"));
        // Edit3 still holds "neu" from the first attempt, so the two new passwords now differ only
        // in the case of one letter.
        sdtest::typeInto(w.Edit4, QStringLiteral("Neu"));
        sdtest::click(w.BitBtn1);
        QCOMPARE(lastShown().text, QStringLiteral("两次密码不一致！"));
        QCOMPARE(lastShown().caption, QStringLiteral("错误！"));
        QCOMPARE(storedPassword(fx, QStringLiteral("0002")), QStringLiteral("Secret"));

        sdtest::typeInto(w.Edit4, QStringLiteral("neu"));
        sdtest::click(w.BitBtn1);
        QCOMPARE(lastShown().text, QStringLiteral("修改成功！"));
        QCOMPARE(lastShown().caption, QStringLiteral("提示！"));
        QCOMPARE(lastShown().icon, Dialogs::Icon::Information);
        const QString stored = storedPassword(fx, QStringLiteral("0002"));
        QVERIFY(isPasswordHash(stored));
        QVERIFY(CheckOperatorPassword(stored, QStringLiteral("neu"), true));
        // The administrator is untouched and the boxes keep their text.
        QVERIFY(storedPassword(fx, QStringLiteral("0001")).isEmpty());
        QCOMPARE(w.Edit2->text(), QStringLiteral("Secret"));
    }

    void lockScreenTakesTheOwnPasswordChangedSinceLogin() {
        sdtest::ProgramFolderFixture fx;
        fx.exec(QStringLiteral("insert into 操作员(操作员,姓名,密码) values('0002','王丽',?)"),
                {HashOperatorPassword(QStringLiteral("alt"))});
        CurrentOperator() = {QStringLiteral("0002"), QStringLiteral("alt")};
        Txiugaimima w;
        w.show();
        // Fills all four boxes on each call because the dialog keeps their text. The new password
        // goes into both Edit3 and Edit4, so a mismatch can never be the cause of a refusal.
        auto change = [&](const QString& number, const QString& old, const QString& typed) {
            sdtest::typeInto(w.Edit1, number);
            sdtest::typeInto(w.Edit2, old);
            sdtest::typeInto(w.Edit3, typed);
            sdtest::typeInto(w.Edit4, typed);
            sdtest::click(w.BitBtn1);
        };
        // True only if the password both locks and wakes. Each call builds a new lock dialog, so
        // nothing carries over from the one before; a refused password stops after the first click
        // and gives false.
        auto wakes = [](const QString& typed) {
            Tguaqi lock;
            lock.show();
            sdtest::typeInto(lock.Edit1, typed);
            sdtest::click(lock.BitBtn1);
            const bool locked = lock.isLocked();
            if (locked) {
                sdtest::typeInto(lock.Edit1, typed);
                sdtest::click(lock.BitBtn3);
            }
            return locked && !lock.isVisible();
        };

        // Another operator's change, or a change refused, leaves the lock screen as it was.
        change(QStringLiteral("0001"), QString(), QStringLiteral("admin"));
        QCOMPARE(lastShown().text, QStringLiteral("修改成功！"));
        change(QStringLiteral("0002"), QStringLiteral("falsch"), QStringLiteral("neu"));
        QCOMPARE(lastShown().text, QStringLiteral("旧密码不正确！"));
        // One check covers both attempts: had either of them replaced the password kept since
        // login, "alt" would no longer lock.
        QVERIFY(wakes(QStringLiteral("alt")));

        // A change that did not reach the database is not taken either.
        fx.refuse(QStringLiteral("操作员"), QStringLiteral("update"), QStringLiteral("只读"));
        change(QStringLiteral("0002"), QStringLiteral("alt"), QStringLiteral("neu"));
        QCOMPARE(lastShown().icon, Dialogs::Icon::Error);
        QVERIFY(wakes(QStringLiteral("alt")));
        fx.stopRefusing(QStringLiteral("操作员"));

        change(QStringLiteral("0002"), QStringLiteral("alt"), QStringLiteral("Neu"));
        QCOMPARE(lastShown().text, QStringLiteral("修改成功！"));
        QVERIFY(!wakes(QStringLiteral("alt")));
        QCOMPARE(lastShown().text, QStringLiteral("对不起，密码错误！"));
        // Again only the case differs: "Neu" was stored, so "neu" must not lock.
        QVERIFY(!wakes(QStringLiteral("neu")));
        QVERIFY(wakes(QStringLiteral("Neu")));
    }

    // Edit2 stays empty on purpose. A missing row could be mistaken for one with an empty
    // password, so the dialog has to tell the two apart and must neither add a row nor touch 0001.
    void unknownNumberWithEmptyOldPasswordChangesNoRow() {
        sdtest::ProgramFolderFixture fx;
        CurrentOperator() = {QStringLiteral("0001"), QString()};
        Txiugaimima w;
        w.show();
        sdtest::typeInto(w.Edit1, QStringLiteral("9999"));
        sdtest::typeInto(w.Edit3, QStringLiteral("x"));
        sdtest::typeInto(w.Edit4, QStringLiteral("x"));
        sdtest::click(w.BitBtn1);
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("不存在的用户！")});
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 操作员")).toInt(), 1);
        QVERIFY(storedPassword(fx, QStringLiteral("0001")).isEmpty());
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its generated moc code has to be included after
// the class.
SD_TEST_MAIN(TestLock)
#include "test_lock.moc"
