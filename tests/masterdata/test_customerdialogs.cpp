// labels: backends
#include "MasterdataTest.h"
#include "gui/masterdata/Txinzengkehu.h"
#include "gui/masterdata/Txiugaikehu.h"
#include "support/TestMain.h"

#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace sd;
using sdtest::items;
using sdtest::pick;
using sdtest::typeText;

namespace {

// Drives the add and edit customer dialogs through their own widgets and checks what reaches the
// table 客户信息, which messages appear and in what state the dialog is left. Every test that opens a
// dialog creates its own ProgramFolderFixture first, because rows are seeded and read back through
// it, while messages are read from Dialogs::shown(). Tests that hold for both dialogs take a kind
// from their data rows and work through the common base CustomerDialog, which makeDialog supplies.
const QString kAllColumns = QStringLiteral(
    "select 客户编号, 客户名称, 身份证号, 电话, 手机, 地址, 出生年, 起用日期, 备注 from 客户信息 "
    "order by 客户编号");

// Leaves contact, phones, tax number and remark unset, so they read back as null. The fixed
// address 旧地址 and date 2020-01-02 are expected literally by editSavesTheOpenedRowOnly; change them
// together.
void addCustomerRow(sdtest::ProgramFolderFixture& fx, qint64 number, const QString& name) {
    fx.exec(
        QStringLiteral("insert into 客户信息 (客户编号, 客户名称, 地址, 起用日期) values (?, ?, '旧地址', "
                       "'2020-01-02')"),
        {number, name});
}

// A township has no row of its own here: it exists through its villages. Pairs are inserted as
// given, duplicates included, which the test of the drop-down lists relies on.
void addVillages(sdtest::ProgramFolderFixture& fx, const QList<QPair<QString, QString>>& pairs) {
    for (const auto& p : pairs)
        fx.exec(QStringLiteral("insert into 乡镇 (乡镇, 村庄) values (?, ?)"), {p.first, p.second});
}

// Any kind other than "add" gives the edit dialog. The returned pointer is borrowed from owner, so
// owner must stay alive, and unchanged, as long as the dialog is used.
CustomerDialog* makeDialog(const QString& kind, std::unique_ptr<CustomerDialog>& owner) {
    if (kind == QStringLiteral("add"))
        owner = std::make_unique<Txinzengkehu>();
    else
        owner = std::make_unique<Txiugaikehu>();
    return owner.get();
}

} // namespace

// Qt Test finds the tests through the meta-object, so they must stay private slots. A slot ending
// in _data supplies the rows for the slot of the same name, which then runs once per row. Q_OBJECT
// in a .cpp is also why the .moc file is included at the end.
class TestCustomerDialogs : public QObject {
    Q_OBJECT
private slots:
    // The expected proposal is the highest number left in the table plus one, or 1 when the table
    // is empty. It is kept as text because it is compared with the content of Edit1.
    void nextNumber_data() {
        QTest::addColumn<QList<qint64>>("numbers");
        QTest::addColumn<QList<qint64>>("deleted");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("empty table") << QList<qint64>{} << QList<qint64>{} << QStringLiteral("1");
        // The hole from 3 to 6 is not filled: the highest number is 7, so 8 is proposed.
        QTest::newRow("gaps") << QList<qint64>{1, 2, 7} << QList<qint64>{} << QStringLiteral("8");
        // Deleting the highest number frees it for the next customer; numbers below are never reused.
        QTest::newRow("highest deleted")
            << QList<qint64>{1, 2, 7, 8} << QList<qint64>{8} << QStringLiteral("8");
        // With 7 gone the highest number left is 2, so the proposal falls back to 3; the deleted 7
        // is not remembered.
        QTest::newRow("highest of a gap deleted")
            << QList<qint64>{1, 2, 7} << QList<qint64>{7} << QStringLiteral("3");
        // Removing 2 leaves 7 as the highest, so the proposal stays 8 and the freed 2 is passed
        // over.
        QTest::newRow("lower deleted") << QList<qint64>{1, 2, 7} << QList<qint64>{2} << QStringLiteral("8");
    }
    // Inserts all numbers before deleting some, and shows the dialog only then, so that the
    // proposal is worked out from the final state of the table.
    void nextNumber() {
        QFETCH(QList<qint64>, numbers);
        QFETCH(QList<qint64>, deleted);
        QFETCH(QString, proposed);
        sdtest::ProgramFolderFixture fx;
        for (qint64 n : numbers)
            addCustomerRow(fx, n, QStringLiteral("客户%1").arg(n));
        for (qint64 n : deleted)
            fx.exec(QStringLiteral("delete from 客户信息 where 客户编号=?"), {n});
        Txinzengkehu dialog;
        dialog.show();
        QCOMPARE(dialog.Edit1->text(), proposed);
        QVERIFY(dialog.Edit1->isReadOnly());
        QVERIFY(sdtest::messages().isEmpty());
    }

    // One dialog goes through a whole session: save, a blocked second save, the next customer, and
    // hiding and showing again. The later steps build on customer 5 having been saved by the first
    // one.
    void addSavesEveryColumnAsTyped() {
        sdtest::ProgramFolderFixture fx;
        addCustomerRow(fx, 4, QStringLiteral("老客户"));
        addVillages(fx, {{QStringLiteral("城关镇"), QStringLiteral("东村")}});
        Txinzengkehu dialog;
        dialog.show();
        QCOMPARE(dialog.Edit1->text(), QStringLiteral("5"));
        QCOMPARE(dialog.DateTimePicker1->date(), QDate::currentDate());
        // The outer and inner spaces must come back unchanged from the table, so the name may not
        // be trimmed on its way.
        typeText(dialog.Edit2, QStringLiteral(" 岚微 电脑 "));
        typeText(dialog.Edit6, QStringLiteral("张三"));
        // The apostrophe would end a string literal if the value were pasted into the SQL text
        // instead of being passed as a value.
        typeText(dialog.Edit4, QStringLiteral("0371-555'1234"));
        typeText(dialog.Edit5, QStringLiteral("13800001111"));
        // A literal %1 would be replaced if the text went through QString::arg() as part of a
        // pattern.
        typeText(dialog.Edit3, QStringLiteral("人民路%1号"));
        typeText(dialog.Edit7, QStringLiteral("91410100MA"));
        dialog.DateTimePicker1->setDate(QDate(2023, 5, 17));
        typeText(dialog.Memo1, QStringLiteral("第一行\n第二行"));
        sdtest::click(dialog.BitBtn1);

        // kAllColumns ends in its order by clause, so appending " desc limit 1" turns it into a
        // query for the highest number, here 5. The expected values follow the column order of
        // that select, not the numbering of the edits: Edit6 comes third and Edit7 seventh.
        QCOMPARE(fx.rows(kAllColumns + QStringLiteral(" desc limit 1")),
                 (QList<QVariantList>{{5, QStringLiteral(" 岚微 电脑 "), QStringLiteral("张三"),
                                       QStringLiteral("0371-555'1234"), QStringLiteral("13800001111"),
                                       QStringLiteral("人民路%1号"), QStringLiteral("91410100MA"),
                                       QStringLiteral("2023-05-17"), QStringLiteral("第一行\n第二行")}}));
        // Stored as a number, not as the typed text (a server column holds numbers only).
        if (!sdtest::serverBackend())
            QCOMPARE(fx.scalar(QStringLiteral("select typeof(客户编号) from 客户信息 where 客户编号=5"))
                         .toString(),
                     QStringLiteral("integer"));
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].caption, QStringLiteral("提示"));
        QCOMPARE(Dialogs::shown()[0].text, QStringLiteral("客户档案新增成功！"));
        QCOMPARE(Dialogs::shown()[0].icon, Dialogs::Icon::Information);
        // Unlike the edit dialog, this one stays open after a successful save, so that the user
        // can go on to the next customer.
        QVERIFY(dialog.isVisible());

        // The disabled button cannot save the same customer twice.
        QVERIFY(!dialog.BitBtn1->isEnabled());
        // The count must stay at 2: the seeded customer 4 and the new customer 5.
        sdtest::click(dialog.BitBtn1);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 客户信息")).toInt(), 2);

        // "下一个": empty fields with a fresh number; the township boxes keep their choice.
        pick(dialog.ComboBox1, 0);
        // Picking also writes 城关镇东村 into Edit3, so the check for empty fields below covers an
        // address put together from the boxes as well.
        pick(dialog.ComboBox2, 0);
        sdtest::click(dialog.BitBtn3);
        QCOMPARE(dialog.Edit1->text(), QStringLiteral("6"));
        for (QLineEdit* edit :
             {dialog.Edit2, dialog.Edit3, dialog.Edit4, dialog.Edit5, dialog.Edit6, dialog.Edit7})
            QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
        QVERIFY(dialog.Memo1->toPlainText().isEmpty());
        QCOMPARE(dialog.DateTimePicker1->date(), QDate::currentDate());
        QVERIFY(dialog.BitBtn1->isEnabled());
        QCOMPARE(dialog.ComboBox1->currentText(), QStringLiteral("城关镇"));
        QCOMPARE(dialog.ComboBox2->currentText(), QStringLiteral("东村"));

        // Showing the dialog again starts from empty fields too.
        typeText(dialog.Edit2, QStringLiteral("半截"));
        // Nothing was saved since the last proposal, so the half-typed name is dropped while the
        // number stays 6.
        dialog.hide();
        dialog.show();
        QVERIFY(dialog.Edit2->text().isEmpty());
        QCOMPARE(dialog.Edit1->text(), QStringLiteral("6"));
    }

    // Another workstation saved a customer with the proposed number while this dialog was open:
    // the new customer takes the next free number instead, and the user is told which.
    void aNumberTakenMeanwhileGivesTheNextFreeOne() {
        sdtest::ProgramFolderFixture fx;
        addCustomerRow(fx, 7, QStringLiteral("老客户"));
        Txinzengkehu dialog;
        dialog.show();
        QCOMPARE(dialog.Edit1->text(), QStringLiteral("8"));
        // Both rows arrive after 8 was proposed. At saving time 8 is taken and 9 is the highest,
        // so the new customer has to become 10, not 9.
        addCustomerRow(fx, 8, QStringLiteral("别的工作站的客户"));
        addCustomerRow(fx, 9, QStringLiteral("又一个"));
        typeText(dialog.Edit2, QStringLiteral("新客户"));
        sdtest::click(dialog.BitBtn1);

        QCOMPARE(fx.rows(QStringLiteral("select 客户编号, 客户名称 from 客户信息 order by 客户编号")),
                 (QList<QVariantList>{{7, QStringLiteral("老客户")},
                                      {8, QStringLiteral("别的工作站的客户")},
                                      {9, QStringLiteral("又一个")},
                                      {10, QStringLiteral("新客户")}}));
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].caption, QStringLiteral("提示"));
        QCOMPARE(Dialogs::shown()[0].text,
                 QStringLiteral("客户档案新增成功！客户编号8已被别的工作站使用，本客户的编号为10。"));
        QCOMPARE(Dialogs::shown()[0].icon, Dialogs::Icon::Information);
        // The field must follow the number really stored, otherwise the user would note down the 8
        // that belongs to someone else.
        QCOMPARE(dialog.Edit1->text(), QStringLiteral("10"));
        QVERIFY(!dialog.BitBtn1->isEnabled());

        // A proposed number still free when saving is kept, even below the greatest one.
        fx.exec(QStringLiteral("delete from 客户信息 where 客户编号=10"));
        // With 10 deleted the highest number is 9 again, so the next proposal is 10 once more.
        sdtest::click(dialog.BitBtn3);
        QCOMPARE(dialog.Edit1->text(), QStringLiteral("10"));
        // Now the highest number plus one would be 13, but the proposed 10 is still free and must
        // be kept.
        addCustomerRow(fx, 12, QStringLiteral("跳号"));
        typeText(dialog.Edit2, QStringLiteral("第二个"));
        sdtest::click(dialog.BitBtn1);
        // The plain text, without a note about another number, shows that no renumbering took
        // place.
        QCOMPARE(Dialogs::shown().last().text, QStringLiteral("客户档案新增成功！"));
        QCOMPARE(fx.scalar(QStringLiteral("select 客户名称 from 客户信息 where 客户编号=10")),
                 QVariant(QStringLiteral("第二个")));
    }

    // Only a truly empty name or number counts as incomplete; a name made of blanks is accepted
    // and stored as typed. The number column matters for the edit rows alone, since the add dialog
    // proposes its own.
    void incompleteInformationIsRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("saved");
        QTest::newRow("add, no name") << "add" << QString() << QString() << false;
        QTest::newRow("add, blank name") << "add" << QString() << QStringLiteral("   ") << true;
        QTest::newRow("edit, no name") << "edit" << QStringLiteral("1") << QString() << false;
        // The name is valid here, so the refusal can come from the missing number alone.
        QTest::newRow("edit, no number") << "edit" << QString() << QStringLiteral("甲") << false;
        QTest::newRow("edit, blank name") << "edit" << QStringLiteral("1") << QStringLiteral("  ") << true;
    }
    void incompleteInformationIsRefused() {
        QFETCH(QString, kind);
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(bool, saved);
        sdtest::ProgramFolderFixture fx;
        addCustomerRow(fx, 1, QStringLiteral("原名"));
        std::unique_ptr<CustomerDialog> owner;
        CustomerDialog* dialog = makeDialog(kind, owner);
        if (kind == QStringLiteral("edit"))
            dialog->setRecord({number, QStringLiteral("原名"), {}, {}, {}, {}, {}, QDate(2020, 1, 2), {}});
        dialog->show();
        // The edit dialog was loaded with 原名, and the rows without a name type nothing, so without
        // this the old name would remain and the save would go through.
        dialog->Edit2->clear();
        typeText(dialog->Edit2, name);
        sdtest::click(dialog->BitBtn1);
        // The row inserted last is the new customer after a successful add, and the one seeded row
        // in the edit cases or after a refusal, so one query serves all cases.
        QVariant stored =
            fx.scalar(QStringLiteral("select 客户名称 from 客户信息 order by rowid desc limit 1"));
        if (saved) {
            QCOMPARE(stored.toString(), name);
            QCOMPARE(Dialogs::shown().last().icon, Dialogs::Icon::Information);
            return;
        }
        QCOMPARE(stored.toString(), QStringLiteral("原名"));
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 客户信息")).toInt(), 1);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].caption, QStringLiteral("提示"));
        QCOMPARE(Dialogs::shown()[0].text, QStringLiteral("信息不完整！"));
        QCOMPARE(Dialogs::shown()[0].icon, Dialogs::Icon::Error);
        // After a refusal the dialog stays open with its save button enabled, so the user can
        // complete the fields and try again.
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->BitBtn1->isEnabled());
    }

    // The lists are read whenever the dialog is shown, with the first township and its villages
    // preselected. The address, in contrast, changes only when the user picks an entry.
    void townshipAndVillagesComposeTheAddress() {
        sdtest::ProgramFolderFixture fx;
        Txinzengkehu dialog;
        // Without townships both boxes stay empty and the address is typed by hand.
        dialog.show();
        QCOMPARE(dialog.ComboBox1->count(), 0);
        QCOMPARE(dialog.ComboBox2->count(), 0);
        dialog.hide();

        // The townships are mixed and one pair appears twice, so the four rows must shrink to two
        // townships, and to two villages for 城关镇.
        addVillages(fx, {{QStringLiteral("城关镇"), QStringLiteral("东村")},
                         {QStringLiteral("城关镇"), QStringLiteral("西村")},
                         {QStringLiteral("河口乡"), QStringLiteral("北庄")},
                         {QStringLiteral("城关镇"), QStringLiteral("东村")}});
        dialog.show();
        QCOMPARE(items(dialog.ComboBox1), (QStringList{QStringLiteral("城关镇"), QStringLiteral("河口乡")}));
        QCOMPARE(dialog.ComboBox1->currentIndex(), 0);
        QCOMPARE(items(dialog.ComboBox2), (QStringList{QStringLiteral("东村"), QStringLiteral("西村")}));
        QCOMPARE(dialog.ComboBox2->currentIndex(), 0);
        QVERIFY(dialog.Edit3->text().isEmpty()); // filling the lists leaves the address alone

        typeText(dialog.Edit3, QStringLiteral("手写"));
        // Entry 0 is already current, so setCurrentIndex() changes nothing and it is the activated
        // signal that sets the address. The township replaces the handwritten text instead of
        // being added to it.
        pick(dialog.ComboBox1, 0);
        QCOMPARE(dialog.Edit3->text(), QStringLiteral("城关镇"));
        pick(dialog.ComboBox2, 0);
        // A second village is appended after the first, not swapped for it: 城关镇, then 城关镇东村, then
        // 城关镇东村西村.
        pick(dialog.ComboBox2, 1);
        QCOMPARE(dialog.Edit3->text(), QStringLiteral("城关镇东村西村"));
        // Another township starts the address afresh and refills the village box with its own
        // villages.
        pick(dialog.ComboBox1, 1);
        QCOMPARE(dialog.Edit3->text(), QStringLiteral("河口乡"));
        QCOMPARE(items(dialog.ComboBox2), QStringList{QStringLiteral("北庄")});
        QCOMPARE(dialog.ComboBox2->currentIndex(), 0);
        typeText(dialog.Edit3, QStringLiteral("8号"));
        QCOMPARE(dialog.Edit3->text(), QStringLiteral("河口乡8号"));
    }

    void enterMovesAlongTheFields_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("add") << "add";
        QTest::newRow("edit") << "edit";
    }
    // Both dialogs must share one Enter order, which follows the chain below and not the numbers
    // in the names: after Edit2 comes Edit6, and Edit3 comes after Edit5.
    void enterMovesAlongTheFields() {
        QFETCH(QString, kind);
        sdtest::ProgramFolderFixture fx;
        std::unique_ptr<CustomerDialog> owner;
        CustomerDialog* d = makeDialog(kind, owner);
        d->setRecord({QStringLiteral("1"), QStringLiteral("甲"), {}, {}, {}, {}, {}, QDate(2020, 1, 2), {}});
        d->show();
        // Keyboard focus exists only in an active window; without this wait the hasFocus() checks
        // could fail for no fault of the dialog.
        QVERIFY(QTest::qWaitForWindowActive(d));
        const QList<QWidget*> chain = {d->Edit1, d->Edit2, d->Edit6,           d->Edit4, d->Edit5,
                                       d->Edit3, d->Edit7, d->DateTimePicker1, d->Memo1};
        chain.first()->setFocus();
        for (int i = 1; i < chain.size(); ++i) {
            // The key goes to whatever holds the focus, so each step starts where the previous one
            // ended. Nine widgets need eight presses.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QVERIFY2(chain[i]->hasFocus(), qPrintable(chain[i]->objectName()));
        }
        // In the remark Enter starts a new line; nothing is saved by Enter anywhere.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(d->Memo1->hasFocus());
        QCOMPARE(d->Memo1->toPlainText(), QStringLiteral("\n"));
        QVERIFY(Dialogs::shown().isEmpty());
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 客户信息")).toInt(), 0);
        QVERIFY(d->isVisible());
        // Only the focused 保存 saves on Enter.
        d->Edit2->setText(QStringLiteral("甲"));
        // The name was set again just before because the add dialog empties its fields when shown,
        // and an empty name would be refused.
        d->BitBtn1->setFocus();
        QTest::keyClick(d->BitBtn1, Qt::Key_Return);
        QCOMPARE(Dialogs::shown().size(), 1);
        // Both kinds give one message, but the table is empty, so the edit dialog has no customer
        // 1 to update and only the add dialog leaves a row.
        if (kind == QStringLiteral("add"))
            QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 客户信息")).toInt(), 1);
    }

    // Customer 1 is there as a control: its row, nulls included, must come through unchanged.
    void editSavesTheOpenedRowOnly() {
        sdtest::ProgramFolderFixture fx;
        addCustomerRow(fx, 1, QStringLiteral("甲"));
        addCustomerRow(fx, 2, QStringLiteral("乙"));
        addVillages(fx, {{QStringLiteral("城关镇"), QStringLiteral("东村")}});
        Txiugaikehu dialog;
        // The record holds contact, phones, tax number and remark that the stored row lacks.
        // Finding them in the table afterwards shows that saving writes all fields from the
        // dialog, not just those edited later.
        dialog.setRecord({QStringLiteral("2"), QStringLiteral("乙"), QStringLiteral("联系人"),
                          QStringLiteral("555"), QStringLiteral("139"), QStringLiteral("旧地址"),
                          QStringLiteral("税号"), QDate(2020, 1, 2), QStringLiteral("备注")});
        dialog.show();
        QCOMPARE(dialog.Edit3->text(), QStringLiteral("旧地址")); // kept until a township is picked
        QCOMPARE(items(dialog.ComboBox1), QStringList{QStringLiteral("城关镇")});
        typeText(dialog.Edit1, QStringLiteral("9")); // read-only: the number stays
        QCOMPARE(dialog.Edit1->text(), QStringLiteral("2"));
        // Typing replaces the loaded 乙 here; the stored name must be 丙 alone.
        typeText(dialog.Edit2, QStringLiteral("丙"));
        pick(dialog.ComboBox1, 0);
        pick(dialog.ComboBox2, 0);
        dialog.DateTimePicker1->setDate(QDate(2024, 2, 29));
        sdtest::click(dialog.BitBtn1);

        QCOMPARE(fx.rows(kAllColumns),
                 (QList<QVariantList>{
                     {1, QStringLiteral("甲"), QVariant(), QVariant(), QVariant(), QStringLiteral("旧地址"),
                      QVariant(), QStringLiteral("2020-01-02"), QVariant()},
                     {2, QStringLiteral("丙"), QStringLiteral("联系人"), QStringLiteral("555"),
                      QStringLiteral("139"), QStringLiteral("城关镇东村"), QStringLiteral("税号"),
                      QStringLiteral("2024-02-29"), QStringLiteral("备注")}}));
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].caption, QStringLiteral("提示"));
        QCOMPARE(Dialogs::shown()[0].text, QStringLiteral("修改客户档案成功！"));
        QCOMPARE(Dialogs::shown()[0].icon, Dialogs::Icon::Information);
        // A successful edit closes the dialog, whereas the add dialog stays open.
        QVERIFY(!dialog.isVisible());
    }

    // The table is empty, so the update finds no row for number 3. That must be reported instead
    // of passing as success, must not insert the customer anew, and must leave the dialog open.
    void editOfAVanishedCustomerIsNoSuccess() {
        sdtest::ProgramFolderFixture fx;
        Txiugaikehu dialog;
        dialog.setRecord(
            {QStringLiteral("3"), QStringLiteral("已删"), {}, {}, {}, {}, {}, QDate(2020, 1, 2), {}});
        dialog.show();
        sdtest::click(dialog.BitBtn1);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 客户信息")).toInt(), 0);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].text, QStringLiteral("客户编号为3的客户档案已不存在，修改未保存！"));
        QCOMPARE(Dialogs::shown()[0].caption, Dialogs::kApplicationTitle);
        QVERIFY(dialog.isVisible());
    }

    // The second column names the SQL statement to be refused, which has to be the one the dialog
    // uses for saving: insert when adding, update when editing.
    void rejectedSaveLeavesNothingAndKeepsTheFields_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("add") << "add"
                             << "insert";
        QTest::newRow("edit") << "edit"
                              << "update";
    }
    void rejectedSaveLeavesNothingAndKeepsTheFields() {
        QFETCH(QString, kind);
        QFETCH(QString, trigger);
        sdtest::ProgramFolderFixture fx;
        addCustomerRow(fx, 1, QStringLiteral("甲"));
        // This has to come after the seeding, because a refused insert would also stop
        // addCustomerRow.
        fx.refuse(QStringLiteral("客户信息"), trigger, QStringLiteral("磁盘已满"));
        std::unique_ptr<CustomerDialog> owner;
        CustomerDialog* dialog = makeDialog(kind, owner);
        dialog->setRecord(
            {QStringLiteral("1"), QStringLiteral("甲"), {}, {}, {}, {}, {}, QDate(2020, 1, 2), {}});
        dialog->show();
        typeText(dialog->Edit2, QStringLiteral("新名"));
        // Taken from the field itself, since the check is that a failed save leaves its content
        // alone, whatever the typing made of it.
        const QString typed = dialog->Edit2->text();
        sdtest::click(dialog->BitBtn1);

        QCOMPARE(fx.rows(QStringLiteral("select 客户编号, 客户名称 from 客户信息")),
                 (QList<QVariantList>{{1, QStringLiteral("甲")}}));
        // A failed save has to end its transaction too, or later statements on this connection
        // would run inside it.
        QVERIFY(!fx.db().inTransaction());
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].caption, Dialogs::kApplicationTitle);
        QCOMPARE(Dialogs::shown()[0].icon, Dialogs::Icon::Error);
        // The reason given by the database must reach the user; the wording around it is left
        // open.
        QVERIFY2(Dialogs::shown()[0].text.contains(QStringLiteral("磁盘已满")),
                 qPrintable(sdtest::lastMessage()));
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->BitBtn1->isEnabled());
        QCOMPARE(dialog->Edit2->text(), typed);
    }
};

SD_TEST_MAIN(TestCustomerDialogs)
#include "test_customerdialogs.moc"
