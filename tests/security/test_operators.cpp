// labels: backends
#include "core/security/CurrentOperator.h"
#include "core/security/PasswordHash.h"
#include "gui/app/TMAIN.h"
#include "gui/security/Tcaozuorenyuan.h"
#include "gui/security/Tloginform.h"
#include "gui/security/Txinzengcaozuorenyuan.h"
#include "gui/security/Txiugaicaozuoyuan.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

using namespace sd;
using sdtest::find;

namespace {

// Writes the row with plain SQL, past the windows under test, so the setup does not depend on the
// add window. The stored text goes into 密码 exactly as passed: give a finished hash or an empty
// string, not a typed password.
void addOperator(sdtest::ProgramFolderFixture& fx, const QString& number, const QString& name,
                 const QString& stored, const QList<int>& flags) {
    QString columns = QStringLiteral("操作员, 姓名, 密码");
    QString values = QStringLiteral("?, ?, ?");
    // Column names cannot be bound as parameters, so the digits go into the text, quoted because a
    // bare 1 would be read as a number. Both lists grow in the same pass to keep names and values
    // in step: flags {1, 3} give "?, ?, ?, 1, 0, 1, 0" and zeros from there on.
    for (int flag = 1; flag <= 17; ++flag) {
        columns += QStringLiteral(", \"%1\"").arg(flag);
        values += flags.contains(flag) ? QStringLiteral(", 1") : QStringLiteral(", 0");
    }
    fx.exec(QStringLiteral("insert into 操作员 (") + columns + QStringLiteral(") values (") + values +
                QLatin1Char(')'),
            {number, name, stored});
}

// Reads one permission column per query. The result rises from 1 to 17, so expected lists must be
// written in ascending order.
QList<int> storedFlags(sdtest::ProgramFolderFixture& fx, const QString& number) {
    QList<int> flags;
    for (int flag = 1; flag <= 17; ++flag) {
        if (fx.scalar(QStringLiteral("select \"%1\" from 操作员 where 操作员=?").arg(flag), {number}).toInt())
            flags << flag;
    }
    return flags;
}

QString storedPassword(sdtest::ProgramFolderFixture& fx, const QString& number) {
    return fx.scalar(QStringLiteral("select 密码 from 操作员 where 操作员=?"), {number}).toString();
}

// Walks the boxes in the same order as storedFlags, so a window and a table row can be compared
// with the same literal list. The PermissionChecks base lets one helper serve the list window and
// both editors.
QList<int> checkedBoxes(const PermissionChecks& checks) {
    QList<int> out;
    for (int flag = 1; flag <= 17; ++flag) {
        if (checks.checkBox(flag)->isChecked())
            out << flag;
    }
    return out;
}

// Each row needs an item in column 0, because QTableWidget::item returns null for a cell that was
// not filled.
QStringList gridNumbers(QTableWidget* grid) {
    QStringList out;
    for (int row = 0; row < grid->rowCount(); ++row)
        out << grid->item(row, 0)->text();
    return out;
}

// An empty record stands in when no box was shown, since last() must not be called on an empty
// list. The compare that follows then fails in the normal way.
Dialogs::Shown lastShown() {
    return Dialogs::shown().isEmpty() ? Dialogs::Shown{} : Dialogs::shown().last();
}

} // namespace

// Each test builds its fixture first and its windows after it. Locals die in reverse order, so the
// windows are gone before the folder and database they work on.
class TestOperators : public QObject {
    Q_OBJECT
private slots:
    void addWindowStoresTrimmedNumberHashAndFlags() {
        sdtest::ProgramFolderFixture fx;
        Txinzengcaozuorenyuan w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("新增操作人员"));
        sdtest::typeInto(w.Edit1, QStringLiteral("  0002 "));
        sdtest::typeInto(w.Edit2, QStringLiteral("王丽"));
        sdtest::typeInto(w.Edit3, QStringLiteral("Abc1"));
        sdtest::typeInto(w.Edit4, QStringLiteral("Abc1"));
        for (int flag : {2, 8, 11, 17})
            sdtest::click(w.checkBox(flag));
        sdtest::click(w.BitBtn1);

        // The whole list is compared, so an extra box fails the test just as a wrong text does.
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("新增操作人员成功！")});
        QCOMPARE(lastShown().caption, QStringLiteral("提示"));
        QCOMPARE(lastShown().icon, Dialogs::Icon::Information);
        // The query asks for the bare number, so it finds the row only if the leading blanks of "
        // 0002 " were cut before the insert.
        QCOMPARE(fx.scalar(QStringLiteral("select 姓名 from 操作员 where 操作员='0002'")).toString(),
                 QStringLiteral("王丽"));
        QCOMPARE(storedFlags(fx, QStringLiteral("0002")), (QList<int>{2, 8, 11, 17}));
        const QString stored = storedPassword(fx, QStringLiteral("0002"));
        // Both checks are needed: CheckOperatorPassword also accepts plain text, so an unhashed
        // "Abc1" in the column would pass the second one alone.
        QVERIFY(isPasswordHash(stored));
        QVERIFY(CheckOperatorPassword(stored, QStringLiteral("Abc1"), true));
        // Cleared for the next operator.
        for (QLineEdit* e : {w.Edit1, w.Edit2, w.Edit3, w.Edit4})
            QVERIFY(e->text().isEmpty());
        QVERIFY(checkedBoxes(w).isEmpty());
    }

    // numberAfter is the text expected in the number box after the refusal. A rejected number is
    // erased, while differing passwords keep the number and empty both password boxes.
    void addWindowRefusals_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("numberAfter");
        QTest::addColumn<bool>("passwordsCleared");
        QTest::newRow("blank number") << QStringLiteral("   ") << QString() << QString()
                                      << QStringLiteral("编号不能为空！") << QString() << false;
        QTest::newRow("number in use") << QStringLiteral(" 0001") << QString() << QString()
                                       << QStringLiteral("此编号已经存在！") << QString() << false;
        QTest::newRow("number in use, other case")
            << QStringLiteral("ab") << QString() << QString() << QStringLiteral("此编号已经存在！")
            << QString() << false;
        QTest::newRow("passwords differ in case")
            << QStringLiteral("0003") << QStringLiteral("pw") << QStringLiteral("PW")
            << QStringLiteral("两次密码不一致！") << QStringLiteral("0003") << true;
    }

    void addWindowRefusals() {
        QFETCH(QString, number);
        QFETCH(QString, password);
        QFETCH(QString, again);
        QFETCH(QString, message);
        QFETCH(QString, numberAfter);
        QFETCH(bool, passwordsCleared);
        sdtest::ProgramFolderFixture fx;
        // AB is there for the data row that types "ab". The number 0001 needs no insert, as the
        // fixture's database already has it.
        addOperator(fx, QStringLiteral("AB"), QStringLiteral("甲"), QString(), {});
        const QVariant before = fx.scalar(QStringLiteral("select count(*) from 操作员"));
        Txinzengcaozuorenyuan w;
        w.show();
        sdtest::typeInto(w.Edit1, number);
        sdtest::typeInto(w.Edit3, password);
        sdtest::typeInto(w.Edit4, again);
        sdtest::click(w.BitBtn1);
        QCOMPARE(sdtest::messages(), QStringList{message});
        QCOMPARE(lastShown().caption, QStringLiteral("提示"));
        QCOMPARE(lastShown().icon, Dialogs::Icon::Error);
        QCOMPARE(w.Edit1->text(), numberAfter);
        // Rows that type no password have empty boxes from the start, so the expected side must be
        // true for them too: "blank number" gives false || true. The differing pair gives true ||
        // false and shows the real clearing.
        QCOMPARE(w.Edit3->text().isEmpty() && w.Edit4->text().isEmpty(),
                 passwordsCleared || password.isEmpty());
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 操作员")), before);
    }

    // The first pass saves 0002 and empties the box; the second types it again into the same
    // window and meets the row just written. The check for a used number must therefore see rows
    // added since the window opened.
    void addingTheSameNumberTwiceIsRefusedTheSecondTime() {
        sdtest::ProgramFolderFixture fx;
        Txinzengcaozuorenyuan w;
        w.show();
        for (int i = 0; i < 2; ++i) {
            sdtest::typeInto(w.Edit1, QStringLiteral("0002"));
            sdtest::click(w.BitBtn1);
        }
        QCOMPARE(sdtest::messages(),
                 (QStringList{QStringLiteral("新增操作人员成功！"), QStringLiteral("此编号已经存在！")}));
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 操作员 where 操作员='0002'")).toInt(), 1);
        // An empty password is stored in hash form too.
        QVERIFY(CheckOperatorPassword(storedPassword(fx, QStringLiteral("0002")), QString(), true));
        // The hash test matters here, since an empty column would also accept an empty password.
        QVERIFY(isPasswordHash(storedPassword(fx, QStringLiteral("0002"))));
    }

    void failedInsertRollsBackAndKeepsTheTypedText() {
        sdtest::ProgramFolderFixture fx;
        // The refusal has to be in place before the click. Its text 拒绝 is looked for in the
        // message below, which shows that the database's own error reaches the user.
        fx.refuse(QStringLiteral("操作员"), QStringLiteral("insert"), QStringLiteral("拒绝"));
        Txinzengcaozuorenyuan w;
        w.show();
        sdtest::typeInto(w.Edit1, QStringLiteral("0002"));
        sdtest::typeInto(w.Edit2, QStringLiteral("王丽"));
        sdtest::click(w.BitBtn1);
        // A database failure carries the application title, whereas refused input is reported
        // under 提示.
        QCOMPARE(lastShown().caption, Dialogs::kApplicationTitle);
        QCOMPARE(lastShown().icon, Dialogs::Icon::Error);
        QVERIFY2(lastShown().text.contains(QStringLiteral("拒绝")), qPrintable(lastShown().text));
        QVERIFY(!sdtest::messages().contains(QStringLiteral("新增操作人员成功！")));
        QCOMPARE(w.Edit1->text(), QStringLiteral("0002"));
        QCOMPARE(w.Edit2->text(), QStringLiteral("王丽"));
        // A transaction left open by the failed save would take in whatever is run next on this
        // connection.
        QVERIFY(!fx.db().inTransaction());
    }

    void selectAllTogglesEveryBoxAndItsCaption() {
        sdtest::ProgramFolderFixture fx;
        Txinzengcaozuorenyuan add;
        Txiugaicaozuoyuan edit;
        add.show();
        // The casts give the list one element type, so both editors run through the same steps.
        // The caption names what the next click does: 全选 ticks the 17 boxes, 全清 clears them.
        for (OperatorEditorControls* c :
             {static_cast<OperatorEditorControls*>(&add), static_cast<OperatorEditorControls*>(&edit)}) {
            QCOMPARE(c->Button1->text(), QStringLiteral("全选"));
            sdtest::click(c->Button1);
            QCOMPARE(checkedBoxes(*c).size(), 17);
            QCOMPARE(c->Button1->text(), QStringLiteral("全清"));
            sdtest::click(c->Button1);
            QVERIFY(checkedBoxes(*c).isEmpty());
            QCOMPARE(c->Button1->text(), QStringLiteral("全选"));
        }
        // Clearing the window after a save does not reset the caption.
        sdtest::click(add.Button1);
        sdtest::typeInto(add.Edit1, QStringLiteral("0009"));
        sdtest::click(add.BitBtn1);
        // Seventeen stored rights together with empty boxes show that the save reads the boxes
        // before it clears them.
        QCOMPARE(storedFlags(fx, QStringLiteral("0009")).size(), 17);
        QVERIFY(checkedBoxes(add).isEmpty());
        QCOMPARE(add.Button1->text(), QStringLiteral("全清"));
    }

    void editKeepsThePasswordWhenBothBoxesAreEmpty() {
        sdtest::ProgramFolderFixture fx;
        const QString old = HashOperatorPassword(QStringLiteral("old"));
        addOperator(fx, QStringLiteral("0002"), QStringLiteral("王丽"), old, {1, 3});
        Txiugaicaozuoyuan dialog;
        // The dialog loads its row when it is shown, so the number must be set first.
        dialog.editedNumber = QStringLiteral("0002");
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("修改操作人员"));
        QCOMPARE(dialog.Edit1->text(), QStringLiteral("0002"));
        QVERIFY(dialog.Edit1->isReadOnly());
        QCOMPARE(dialog.Edit2->text(), QStringLiteral("王丽"));
        QCOMPARE(checkedBoxes(dialog), (QList<int>{1, 3}));

        sdtest::typeInto(dialog.Edit2, QStringLiteral("王小丽"));
        // A click flips a box: 1 goes off and 16 goes on, so the loaded {1, 3} becomes {3, 16}.
        sdtest::click(dialog.CheckBox1);
        sdtest::click(dialog.CheckBox16);
        sdtest::click(dialog.BitBtn1);
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("修改操作人员成功！请牢记编号和密码！")});
        QCOMPARE(lastShown().icon, Dialogs::Icon::Information);
        QVERIFY(!dialog.isVisible());
        // Each hash gets a new salt, so equal text means that the column was left alone, not that
        // the same password was hashed again.
        QCOMPARE(storedPassword(fx, QStringLiteral("0002")), old);
        QCOMPARE(storedFlags(fx, QStringLiteral("0002")), (QList<int>{3, 16}));
        QCOMPARE(fx.scalar(QStringLiteral("select 姓名 from 操作员 where 操作员='0002'")).toString(),
                 QStringLiteral("王小丽"));

        // Shown again: fresh from the row, password boxes empty; a new password replaces the old.
        Dialogs::clearShown();
        dialog.show();
        QVERIFY(dialog.Edit3->text().isEmpty());
        sdtest::typeInto(dialog.Edit3, QStringLiteral("new"));
        sdtest::typeInto(dialog.Edit4, QStringLiteral("neW"));
        sdtest::click(dialog.BitBtn1);
        // The shown boxes were forgotten before the dialog came back, which keeps the earlier
        // success message out of this exact list.
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("两次密码不一致！")});
        QVERIFY(dialog.Edit3->text().isEmpty() && dialog.Edit4->text().isEmpty());
        QVERIFY(dialog.isVisible());
        QCOMPARE(storedPassword(fx, QStringLiteral("0002")), old);
        sdtest::typeInto(dialog.Edit3, QStringLiteral("new"));
        sdtest::typeInto(dialog.Edit4, QStringLiteral("new"));
        sdtest::click(dialog.BitBtn1);
        const QString stored = storedPassword(fx, QStringLiteral("0002"));
        QVERIFY(isPasswordHash(stored));
        QVERIFY(CheckOperatorPassword(stored, QStringLiteral("new"), true));
        QVERIFY(!CheckOperatorPassword(stored, QStringLiteral("old"), true));
    }

    void operatorsWindowListsShowsFlagsAndProtectsTheAdministrator() {
        sdtest::ProgramFolderFixture fx;
        addOperator(fx, QStringLiteral("0002"), QStringLiteral("王丽"), QString(), {4, 5});
        Txiugaicaozuoyuan dialog;
        // The list window reaches its edit dialog through this global, so it points at the local
        // dialog for the length of the test.
        xiugaicaozuoyuan = &dialog;
        Tcaozuorenyuan w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("操作人员设置"));
        QCOMPARE(w.AdvStringGrid1->horizontalHeaderItem(0)->text(), QStringLiteral("编号"));
        QCOMPARE(w.AdvStringGrid1->horizontalHeaderItem(1)->text(), QStringLiteral("姓名"));
        QCOMPARE(gridNumbers(w.AdvStringGrid1),
                 (QStringList{QStringLiteral("0001"), QStringLiteral("0002")}));
        QCOMPARE(w.AdvStringGrid1->item(1, 1)->text(), QStringLiteral("王丽"));
        QCOMPARE(w.AdvStringGrid1->currentRow(), 0);
        QCOMPARE(checkedBoxes(w).size(), 17);

        // Selecting alone shows nothing new; the double-click shows the flags.
        w.AdvStringGrid1->setCurrentCell(1, 0);
        QCOMPARE(checkedBoxes(w).size(), 17);
        // Emitting the signal directly saves aiming a mouse event at the cell.
        emit w.AdvStringGrid1->cellDoubleClicked(1, 0);
        QCOMPARE(checkedBoxes(w), (QList<int>{4, 5}));

        w.AdvStringGrid1->setCurrentCell(0, 0);
        // Edit and delete are both refused on row 0. The hidden dialog and the unchanged count of
        // two rows show that neither went further than the message.
        sdtest::click(w.BitBtn2);
        QCOMPARE(lastShown().text,
                 QStringLiteral("对不起！系统管理员的信息不能修改！如要修改密码，请点击“密码修改”！"));
        QCOMPARE(lastShown().icon, Dialogs::Icon::Error);
        QVERIFY(!dialog.isVisible());
        sdtest::click(w.BitBtn3);
        QCOMPARE(lastShown().text, QStringLiteral("对不起！系统管理员不能删除！"));
        QCOMPARE(lastShown().caption, QStringLiteral("提示"));
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 操作员")).toInt(), 2);

        // Delete: Cancel keeps the row, OK removes it and the list is read again.
        w.AdvStringGrid1->setCurrentCell(1, 0);
        // The answer must be queued before the click, because the question is asked and answered
        // while the click is running. The second attempt below queues nothing, and the question
        // then counts as confirmed.
        Dialogs::pushAnswer(Dialogs::Result::Cancel);
        sdtest::click(w.BitBtn3);
        QCOMPARE(lastShown().text, QStringLiteral("确实删除记录？该操作不可恢复！"));
        QCOMPARE(lastShown().caption, QStringLiteral("删除记录"));
        // With the rejecting button as default, a stray Enter does not delete the row.
        QCOMPARE(lastShown().defaultButton, Dialogs::Default::Reject);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 操作员")).toInt(), 2);
        w.AdvStringGrid1->setCurrentCell(1, 0);
        sdtest::click(w.BitBtn3);
        QCOMPARE(lastShown().text, QStringLiteral("删除操作人员成功！"));
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 操作员 where 操作员='0002'")).toInt(), 0);
        QCOMPARE(gridNumbers(w.AdvStringGrid1), QStringList{QStringLiteral("0001")});
        // The dialog is a local object, so the global is cleared before it would point at
        // something destroyed.
        xiugaicaozuoyuan = nullptr;
    }

    void editButtonOpensTheDialogForTheSelectedOperator() {
        sdtest::ProgramFolderFixture fx;
        addOperator(fx, QStringLiteral("0002"), QStringLiteral("王丽"), QString(), {});
        addOperator(fx, QStringLiteral("0003"), QStringLiteral("李强"), QString(), {});
        Txiugaicaozuoyuan dialog;
        xiugaicaozuoyuan = &dialog;
        Tcaozuorenyuan w;
        w.show();
        w.AdvStringGrid1->setCurrentCell(2, 0);
        QString shownNumber;
        // The edit dialog runs inside the click on BitBtn2, which returns once the dialog has
        // closed. The timer is therefore started beforehand: it fires in the dialog's event loop,
        // fills in the boxes and saves. If it did not run, shownNumber would stay empty and the
        // compare below would fail.
        QTimer::singleShot(0, &dialog, [&] {
            shownNumber = dialog.Edit1->text();
            sdtest::typeInto(dialog.Edit2, QStringLiteral("李小强"));
            sdtest::click(dialog.CheckBox9);
            sdtest::click(dialog.BitBtn1);
        });
        sdtest::click(w.BitBtn2);
        QCOMPARE(shownNumber, QStringLiteral("0003"));
        QCOMPARE(fx.scalar(QStringLiteral("select 姓名 from 操作员 where 操作员='0003'")).toString(),
                 QStringLiteral("李小强"));
        QCOMPARE(storedFlags(fx, QStringLiteral("0003")), QList<int>{9});
        // The neighbouring row must be as before, which shows that the update is limited to the
        // selected number.
        QCOMPARE(fx.scalar(QStringLiteral("select 姓名 from 操作员 where 操作员='0002'")).toString(),
                 QStringLiteral("王丽"));
        // The list is read again once the dialog has gone: the selection is back on the first row.
        QCOMPARE(w.AdvStringGrid1->currentRow(), 0);
        QCOMPARE(w.AdvStringGrid1->item(2, 1)->text(), QStringLiteral("李小强"));
        xiugaicaozuoyuan = nullptr;
    }

    void newOperatorShowsUpWhenTheListComesBackToTheFront() {
        sdtest::ProgramFolderFixture fx;
        TMAIN main;
        main.show();
        main.N2Click();
        // The windows are created inside the click handlers, so the test looks them up among the
        // main window's children.
        auto* list = main.findChild<Tcaozuorenyuan*>();
        QVERIFY(list);
        sdtest::click(list->BitBtn1);
        auto* add = main.findChild<Txinzengcaozuorenyuan*>();
        QVERIFY(add);
        QCOMPARE(add->parentWidget()->windowTitle(), QStringLiteral("新增操作人员"));
        sdtest::typeInto(add->Edit1, QStringLiteral("0002"));
        sdtest::click(add->BitBtn1);
        // Still the old list: saving in the other window does not refresh it. The table is read
        // again when the list comes to the front.
        QCOMPARE(gridNumbers(list->AdvStringGrid1), QStringList{QStringLiteral("0001")});
        main.N2Click(); // brings the list to the front
        QCOMPARE(gridNumbers(list->AdvStringGrid1),
                 (QStringList{QStringLiteral("0001"), QStringLiteral("0002")}));
        // "退出" closes the window and its frame.
        sdtest::click(add->BitBtn3);
        // Closing is finished by the event loop. Without this turn the frame and its window could
        // still be found below.
        QTest::qWait(0);
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        QVERIFY(!main.findChild<Txinzengcaozuorenyuan*>());
    }

    void newOperatorLogsInWithOnlyItsPermissions() {
        sdtest::ProgramFolderFixture fx;
        {
            Txinzengcaozuorenyuan w;
            w.show();
            sdtest::typeInto(w.Edit1, QStringLiteral("0005"));
            sdtest::typeInto(w.Edit3, QStringLiteral("Mima"));
            sdtest::typeInto(w.Edit4, QStringLiteral("Mima"));
            for (int flag : {2, 6, 8, 15})
                sdtest::click(w.checkBox(flag));
            sdtest::click(w.BitBtn1);
        }
        TMAIN main;
        Tloginform form;
        // Connected before the login, so that the main window learns of the accepted operator and
        // can set its actions.
        main.connectLogin(&form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.cbusername->setFocus();
        // The operator must be saved by now; otherwise findText returns -1 and the box is left
        // without a selection.
        form.cbusername->setCurrentIndex(form.cbusername->findText(QStringLiteral("0005")));
        // The saved password is "Mima". A hashed password ignores the case of its letters, so this
        // login is accepted.
        sdtest::typeInto(form.edtpassword, QStringLiteral("mima"));
        sdtest::pressEnter(form.edtpassword);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(CurrentOperator().Number, QStringLiteral("0005"));
        QList<int> enabled;
        // The enum value equals the number of the permission's box and column, so the enabled
        // actions can be compared directly with the boxes clicked above.
        for (Permission p : kAllPermissions) {
            if (main.guardedAction(p)->isEnabled())
                enabled << static_cast<int>(p);
        }
        QCOMPARE(enabled, (QList<int>{2, 6, 8, 15}));
        QVERIFY(main.RzToolButton1->isEnabled());
        QVERIFY(main.RzToolButton3->isEnabled());
        QVERIFY(!main.RzToolButton2->isEnabled());
    }
};

SD_TEST_MAIN(TestOperators)
#include "test_operators.moc"
