#include "app/TMAIN.h"
#include "masterdata/Txinzengkehu.h"
#include "test_lookup_shop.h"
#include "transactions/Tdinggou.h"
#include "transactions/Tweixiu.h"
#include "ui/DBGrid.h"

#include <QAction>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

using namespace sd;
using namespace entrytest;
using namespace Qt::StringLiterals;

namespace {

using Values = QMap<QString, QString>;

std::unique_ptr<QWidget> makeWindow(const QString& kind) {
    if (kind == QStringLiteral("sales"))
        return std::make_unique<Tdinggou>();
    return std::make_unique<Tweixiu>();
}

// The seven customer edits of each window, with the value each shows for a customer.
Values customerEdits(const QString& kind, const Customer& c, const QString& number) {
    const bool sales = kind == QStringLiteral("sales");
    return {{sales ? QStringLiteral("Edit7") : QStringLiteral("Edit6"), number},
            {QStringLiteral("Edit1"), c.name},
            {QStringLiteral("Edit9"), c.contact},
            {QStringLiteral("Edit3"), c.phone},
            {sales ? QStringLiteral("Edit8") : QStringLiteral("Edit7"), c.mobile},
            {QStringLiteral("Edit2"), c.address},
            {QStringLiteral("Edit10"), c.taxNumber}};
}

// Every single-line edit of the entry window.
QStringList allEdits(const QString& kind) {
    QStringList names;
    for (int i = 1; i <= (kind == QStringLiteral("sales") ? 13 : 12); ++i)
        names << QStringLiteral("Edit%1").arg(i);
    return names;
}

QStringList gridNames(DBGrid* grid) {
    QStringList names;
    for (int row = 0; row < grid->view()->model()->rowCount(); ++row)
        names << grid->cellText(row, 0);
    return names;
}

// As a user does it: the first click makes the row current.
void doubleClickRow(DBGrid* grid, int row) {
    QTableView* view = grid->view();
    const QPoint cell = view->visualRect(view->model()->index(row, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
}

} // namespace

class TestLookup : public QObject {
    Q_OBJECT
private slots:
    void init() { Dialogs::clearShown(); }

    void foundCustomerFillsTheWindow_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Values>("expected");
        // The sales window rewrites the number from the row; the repair window keeps what was typed.
        QTest::newRow("sales by number")
            << u"sales"_s << u"Edit7"_s << u"007"_s << customerEdits(u"sales"_s, kZhang, u"7"_s);
        QTest::newRow("sales by name")
            << u"sales"_s << u"Edit1"_s << u"张三"_s << customerEdits(u"sales"_s, kZhang, u"7"_s);
        QTest::newRow("sales by phone")
            << u"sales"_s << u"Edit3"_s << u"0551-6601"_s << customerEdits(u"sales"_s, kZhang, u"7"_s);
        QTest::newRow("sales by mobile")
            << u"sales"_s << u"Edit8"_s << u"13900000007"_s << customerEdits(u"sales"_s, kZhang, u"7"_s);
        // An empty mobile edit finds the customer stored without one.
        QTest::newRow("sales by empty mobile")
            << u"sales"_s << u"Edit8"_s << u""_s << customerEdits(u"sales"_s, kZhao, u"9"_s);
        QTest::newRow("repairs by number")
            << u"repairs"_s << u"Edit6"_s << u"007"_s << customerEdits(u"repairs"_s, kZhang, u"007"_s);
        QTest::newRow("repairs by name")
            << u"repairs"_s << u"Edit1"_s << u"张三"_s << customerEdits(u"repairs"_s, kZhang, u"7"_s);
        QTest::newRow("repairs by phone")
            << u"repairs"_s << u"Edit3"_s << u"0551-6601"_s << customerEdits(u"repairs"_s, kZhang, u"7"_s);
        QTest::newRow("repairs by mobile")
            << u"repairs"_s << u"Edit7"_s << u"13900000007"_s << customerEdits(u"repairs"_s, kZhang, u"7"_s);
    }

    void foundCustomerFillsTheWindow() {
        QFETCH(QString, kind);
        QFETCH(QString, source);
        QFETCH(QString, typed);
        QFETCH(Values, expected);
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        addCustomer(fx, kZhao);
        auto window = makeWindow(kind);
        QVERIFY(showActive(window.get()));
        for (const QString& name : expected.keys())
            edit(window.get(), name.toLatin1())->setText(QStringLiteral("旧"));
        QLineEdit* from = edit(window.get(), source.toLatin1());
        typeText(from, typed);
        sdtest::pressEnter(from);

        QVERIFY2(sdtest::messages().isEmpty(), qPrintable(sdtest::lastMessage()));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(edit(window.get(), it.key().toLatin1())->text(), it.value());
        QVERIFY(sdtest::find<QPushButton>(window.get(), QStringLiteral("BitBtn2"))->isEnabled());
        QCOMPARE(QApplication::focusWidget(), edit(window.get(), "Edit4"));
    }

    void missingCustomerClearsItsTable_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("cleared");
        const QStringList salesByName = {u"Edit1"_s, u"Edit3"_s, u"Edit2"_s,  u"Edit4"_s,  u"Edit7"_s,
                                         u"Edit8"_s, u"Edit9"_s, u"Edit10"_s, u"Edit11"_s, u"Edit12"_s};
        const QStringList salesOthers = {u"Edit1"_s, u"Edit3"_s, u"Edit2"_s,  u"Edit4"_s, u"Edit7"_s,
                                         u"Edit8"_s, u"Edit9"_s, u"Edit10"_s, u"Edit11"_s};
        const QStringList repairs = {u"Edit1"_s, u"Edit3"_s, u"Edit2"_s, u"Edit4"_s, u"Edit6"_s,
                                     u"Edit7"_s, u"Edit8"_s, u"Edit9"_s, u"Edit10"_s};
        // A trailing blank is part of the name: no trimming.
        QTest::newRow("sales by name") << u"sales"_s << u"Edit1"_s << u"张三 "_s << salesByName;
        QTest::newRow("sales by phone") << u"sales"_s << u"Edit3"_s << u"0551"_s << salesOthers;
        QTest::newRow("sales by number") << u"sales"_s << u"Edit7"_s << u"99"_s << salesOthers;
        QTest::newRow("sales by mobile") << u"sales"_s << u"Edit8"_s << u"139"_s << salesOthers;
        QTest::newRow("repairs by name") << u"repairs"_s << u"Edit1"_s << u"张"_s << repairs;
        QTest::newRow("repairs by phone") << u"repairs"_s << u"Edit3"_s << u"0551"_s << repairs;
        QTest::newRow("repairs by number") << u"repairs"_s << u"Edit6"_s << u"99"_s << repairs;
        QTest::newRow("repairs by mobile") << u"repairs"_s << u"Edit7"_s << u"139"_s << repairs;
    }

    void missingCustomerClearsItsTable() {
        QFETCH(QString, kind);
        QFETCH(QString, source);
        QFETCH(QString, typed);
        QFETCH(QStringList, cleared);
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        auto window = makeWindow(kind);
        QVERIFY(showActive(window.get()));
        auto* save = sdtest::find<QPushButton>(window.get(), QStringLiteral("BitBtn2"));
        save->setEnabled(true);
        for (const QString& name : allEdits(kind))
            edit(window.get(), name.toLatin1())->setText(QStringLiteral("旧"));
        QLineEdit* from = edit(window.get(), source.toLatin1());
        typeText(from, typed);
        sdtest::pressEnter(from);

        const Dialogs::Shown shown = lastShown();
        QCOMPARE(sdtest::messages().size(), 1);
        QCOMPARE(shown.text, kind == QStringLiteral("sales") ? QStringLiteral("此客户不存在！")
                                                             : QStringLiteral("此客户不存在!"));
        QCOMPARE(shown.caption,
                 kind == QStringLiteral("sales") ? QStringLiteral("提示") : QStringLiteral("提示！"));
        QCOMPARE(shown.icon, Dialogs::Icon::Error);
        QCOMPARE(shown.buttons, Dialogs::Buttons::Ok);
        QVERIFY(!save->isEnabled());
        for (const QString& name : allEdits(kind)) {
            const QString expected = cleared.contains(name) ? QString()
                                     : name == source       ? typed
                                                            : QStringLiteral("旧");
            QCOMPARE(edit(window.get(), name.toLatin1())->text(), expected);
        }
        QCOMPARE(QApplication::focusWidget(), from);
    }

    void customerNumberThatIsNoWholeNumber() {
        for (const QString& kind : {QStringLiteral("sales"), QStringLiteral("repairs")}) {
            sdtest::ProgramFolderFixture fx;
            addCustomer(fx, kZhang);
            auto window = makeWindow(kind);
            QVERIFY(showActive(window.get()));
            QLineEdit* number = edit(window.get(), kind == QStringLiteral("sales") ? "Edit7" : "Edit6");
            auto* save = sdtest::find<QPushButton>(window.get(), QStringLiteral("BitBtn2"));
            save->setEnabled(true);
            edit(window.get(), "Edit1")->setText(QStringLiteral("旧"));

            // Empty: nothing happens at all.
            sdtest::pressEnter(number);
            QVERIFY(sdtest::messages().isEmpty());

            typeText(number, QStringLiteral("7 or 1=1"));
            sdtest::pressEnter(number);
            const Dialogs::Shown shown = lastShown();
            QCOMPARE(shown.text, QStringLiteral("'7 or 1=1'不是有效的整数值"));
            QCOMPARE(shown.caption, Dialogs::kApplicationTitle);
            QCOMPARE(shown.icon, Dialogs::Icon::Error);
            QCOMPARE(number->text(), QStringLiteral("7 or 1=1"));
            QCOMPARE(edit(window.get(), "Edit1")->text(), QStringLiteral("旧"));
            QVERIFY(!save->isEnabled()); // the number was typed by hand
            Dialogs::clearShown();
        }
    }

    void saveButtonFollowsTheLastLookupOrPick() {
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        Tdinggou w;
        QVERIFY(showActive(&w));
        typeText(w.Edit1, QStringLiteral("无此人"));
        sdtest::pressEnter(w.Edit1);
        QVERIFY(!w.BitBtn2->isEnabled());
        // Typing a real customer by hand does not make the save usable.
        typeText(w.Edit7, QStringLiteral("7"));
        typeText(w.Edit1, QStringLiteral("张三"));
        QVERIFY(!w.BitBtn2->isEnabled());

        typeText(w.Edit1, QStringLiteral("张"));
        sdtest::click(w.BitBtn1);
        QVERIFY(w.GroupBox2->isVisible());
        doubleClickRow(w.DBGridEh2, 0);
        QVERIFY(w.BitBtn2->isEnabled());
        QVERIFY(!w.GroupBox2->isVisible());
        QCOMPARE(w.Edit7->text(), QStringLiteral("7"));
        QCOMPARE(w.Edit10->text(), kZhang.taxNumber);
        QCOMPARE(QApplication::focusWidget(), w.Edit4);

        // "关闭" only hides the list.
        sdtest::click(w.BitBtn1);
        sdtest::click(w.BitBtn4);
        QVERIFY(!w.GroupBox2->isVisible());
        QVERIFY(w.BitBtn2->isEnabled());
        QCOMPARE(w.Edit1->text(), QStringLiteral("张三"));
    }

    // A customer box changed by hand after a lookup would store one customer's number with
    // another's name: the save waits for the next lookup or pick.
    void aHandEditedCustomerBoxDisablesTheSave_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("box");
        QTest::newRow("sales number") << QStringLiteral("sales") << QStringLiteral("Edit7");
        QTest::newRow("sales name") << QStringLiteral("sales") << QStringLiteral("Edit1");
        QTest::newRow("repairs number") << QStringLiteral("repairs") << QStringLiteral("Edit6");
        QTest::newRow("repairs phone") << QStringLiteral("repairs") << QStringLiteral("Edit3");
    }
    void aHandEditedCustomerBoxDisablesTheSave() {
        QFETCH(QString, kind);
        QFETCH(QString, box);
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        auto window = makeWindow(kind);
        QVERIFY(showActive(window.get()));
        QLineEdit* number = edit(window.get(), kind == QStringLiteral("sales") ? "Edit7" : "Edit6");
        auto* save = sdtest::find<QPushButton>(window.get(), QStringLiteral("BitBtn2"));
        typeText(number, QStringLiteral("7"));
        sdtest::pressEnter(number);
        QVERIFY(save->isEnabled());
        edit(window.get(), kind == QStringLiteral("sales") ? "Edit6" : "Edit5")
            ->setText(QStringLiteral("100"));

        typeText(edit(window.get(), box.toLatin1().constData()), QStringLiteral("2"));
        QVERIFY(!save->isEnabled());
        sdtest::click(save);
        QCOMPARE(count(fx, QStringLiteral("dinggou")) + count(fx, QStringLiteral("维修记录")), 0);
        // A new lookup makes it usable again.
        typeText(number, QStringLiteral("7"));
        sdtest::pressEnter(number);
        QVERIFY(save->isEnabled());
    }

    void pickListIsSharedByTheEntryWindows() {
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        addCustomer(fx, kZhao);
        addCustomer(fx, {10,
                         QStringLiteral("张三丰"),
                         {},
                         QStringLiteral("0551-6610"),
                         QStringLiteral("13900000010"),
                         QStringLiteral("武当"),
                         {}});
        addCustomer(fx, {11,
                         QStringLiteral("张一"),
                         {},
                         QStringLiteral("0551-6611"),
                         QStringLiteral("13900000011"),
                         QStringLiteral("南街"),
                         {}});
        TMAIN main;
        main.show();
        main.N10->trigger();
        main.N26->trigger();
        auto* sales = main.findChild<Tdinggou*>();
        auto* repairs = main.findChild<Tweixiu*>();
        QVERIFY(sales && repairs);
        QCOMPARE(sales->parentWidget()->windowTitle(), QStringLiteral("订购（销售）记录录入"));
        QCOMPARE(repairs->parentWidget()->windowTitle(), QStringLiteral("维修记录录入"));
        QCOMPARE(sales->parentWidget()->pos(), QPoint(300, 0));
        QCOMPARE(repairs->parentWidget()->pos(), QPoint(280, 0));
        for (QWidget* w : {static_cast<QWidget*>(sales), static_cast<QWidget*>(repairs)})
            QVERIFY(!(w->parentWidget()->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!sales->GroupBox2->isVisible());

        // Contains, ordered by name; the other window's list shows the same rows.
        typeText(sales->Edit1, QStringLiteral("张"));
        sdtest::click(sales->BitBtn1);
        QVERIFY(sales->GroupBox2->isVisible());
        const QStringList zhang = {QStringLiteral("张一"), QStringLiteral("张三"), QStringLiteral("张三丰")};
        QCOMPARE(gridNames(sales->DBGridEh2), zhang);
        QCOMPARE(gridNames(repairs->DBGridEh2), zhang);
        QVERIFY(!repairs->GroupBox2->isVisible());

        // A typed wildcard keeps its meaning.
        typeText(repairs->Edit1, QStringLiteral("张%丰"));
        sdtest::click(repairs->BitBtn1);
        QCOMPARE(gridNames(repairs->DBGridEh2), QStringList{QStringLiteral("张三丰")});
        QCOMPARE(gridNames(sales->DBGridEh2), QStringList{QStringLiteral("张三丰")});

        // A search in the sales window, the pick in the repair window: it takes that search's row.
        typeText(sales->Edit3, QStringLiteral("6611"));
        sdtest::click(sales->BitBtn7);
        doubleClickRow(repairs->DBGridEh2, 0);
        QCOMPARE(repairs->Edit1->text(), QStringLiteral("张一"));
        QCOMPARE(repairs->Edit6->text(), QStringLiteral("11"));
        QCOMPARE(repairs->Edit2->text(), QStringLiteral("南街"));
        QVERIFY(repairs->BitBtn2->isEnabled());
        QVERIFY(!repairs->GroupBox2->isVisible());

        // An empty edit lists everybody by name.
        sales->Edit8->clear();
        sdtest::click(sales->BitBtn8);
        QCOMPARE(gridNames(sales->DBGridEh2),
                 QStringList({QStringLiteral("张一"), QStringLiteral("张三"), QStringLiteral("张三丰"),
                              QStringLiteral("赵六")}));

        // Nothing found: no message, and double-clicking the empty list empties the customer.
        typeText(repairs->Edit7, QStringLiteral("无此号"));
        sdtest::click(repairs->BitBtn8);
        QCOMPARE(repairs->DBGridEh2->view()->model()->rowCount(), 0);
        QVERIFY(sdtest::messages().isEmpty());
        QTest::mouseDClick(repairs->DBGridEh2->view()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        for (QLineEdit* e : {repairs->Edit1, repairs->Edit2, repairs->Edit3, repairs->Edit6, repairs->Edit7,
                             repairs->Edit9, repairs->Edit10})
            QCOMPARE(e->text(), QString());
        QVERIFY(!repairs->BitBtn2->isEnabled());
        QVERIFY(!repairs->GroupBox2->isVisible());
    }

    void newCustomerButtonsOpenTheAddDialogModally() {
        sdtest::ProgramFolderFixture fx;
        Txinzengkehu dialog;
        Tweixiu w;
        QVERIFY(showActive(&w));
        for (QPushButton* button : {w.BitBtn6, w.BitBtn5}) {
            bool shown = false;
            QTimer::singleShot(0, &dialog, [&] {
                shown = dialog.isVisible() && dialog.isModal();
                dialog.reject();
            });
            sdtest::click(w.BitBtn1); // makes BitBtn5 visible
            button->click();
            QVERIFY(shown);
        }
    }
};

QTEST_MAIN(TestLookup)
#include "test_lookup.moc"
