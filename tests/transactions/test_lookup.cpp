// labels: backends
#include "gui/app/TMAIN.h"
#include "gui/masterdata/Txinzengkehu.h"
#include "gui/transactions/Tdinggou.h"
#include "gui/transactions/Tweixiu.h"
#include "gui/ui/DBGrid.h"
#include "support/TestMain.h"
#include "test_lookup_shop.h"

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

// Drives the sales window Tdinggou and the repair window Tweixiu through finding a customer, by
// Enter in a customer edit or by picking from a list. Most tests store customers in a
// ProgramFolderFixture, show a window, type, and then read back the edits, the save button
// BitBtn2, the focus and the recorded messages. The fixture is declared ahead of the window, so
// the window is destroyed first. The message log in Dialogs is shared by all tests and has to be
// emptied between them. Any kind other than "sales" gives the repair window, so a misspelt kind
// silently tests repairs.
std::unique_ptr<EntryWindow> makeWindow(const QString& kind) {
    if (kind == QStringLiteral("sales"))
        return std::make_unique<Tdinggou>();
    return std::make_unique<Tweixiu>();
}

// The seven customer edits by what they hold.
QMap<QString, QLineEdit*> customerFields(const EntryWindow* window) {
    const CustomerLookup::Edits& e = window->customerEdits();
    // The keys are the names used in the data rows, so one row format serves both windows,
    // whatever EditN stands behind a box.
    return {{u"number"_s, e.number},      {u"name"_s, e.name},     {u"contact"_s, e.contact},
            {u"phone"_s, e.phone},        {u"mobile"_s, e.mobile}, {u"address"_s, e.address},
            {u"taxNumber"_s, e.taxNumber}};
}

// A customer edit by what it holds ("mobile"), any other by its name ("Edit4").
QLineEdit* field(const EntryWindow* window, const QString& key) {
    // value() gives null for a key that is not in the map, and the search by object name takes
    // over: "mobile" is resolved here, "Edit4" below.
    if (QLineEdit* e = customerFields(window).value(key))
        return e;
    return sdtest::find<QLineEdit>(const_cast<EntryWindow*>(window), key);
}

// The customer edits with the value each shows for a customer.
Values customerValues(const Customer& c, const QString& number) {
    // The number is passed separately because the shown text can differ from the stored value:
    // after typing 007 the sales window shows 7 and the repair window still shows 007.
    return {{u"number"_s, number},        {u"name"_s, c.name},     {u"contact"_s, c.contact},
            {u"phone"_s, c.phone},        {u"mobile"_s, c.mobile}, {u"address"_s, c.address},
            {u"taxNumber"_s, c.taxNumber}};
}

// Every single-line edit of the entry window, as field() finds it.
QStringList allEdits(const EntryWindow* window, const QString& kind) {
    // The map is used backwards here, from widget to key, so that a customer edit is listed under
    // its meaning and not a second time as EditN.
    const QMap<QString, QLineEdit*> customer = customerFields(window);
    QStringList keys;
    // The edits are expected to be numbered without gaps, up to 13 for sales and 12 for repairs.
    // An edit added to a window needs a higher bound here, or it goes unchecked.
    for (int i = 1; i <= (kind == QStringLiteral("sales") ? 13 : 12); ++i) {
        const QString name = QStringLiteral("Edit%1").arg(i);
        // key() returns its second argument when the widget is not among the customer edits, so
        // Edit4 stays "Edit4" while the name box becomes "name".
        keys << customer.key(sdtest::find<QLineEdit>(const_cast<EntryWindow*>(window), name), name);
    }
    return keys;
}

// Reads the first column from top to bottom. Comparing the result therefore checks the order of
// the rows as well as their content, and an empty grid gives an empty list.
QStringList gridNames(DBGrid* grid) {
    QStringList names;
    for (int row = 0; row < grid->view()->model()->rowCount(); ++row)
        names << grid->cellText(row, 0);
    return names;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name without the ending, which then runs once per row.
class TestLookup : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each data row. Without it a message from an earlier row
    // would break the checks for no message or for exactly one.
    void init() { Dialogs::clearShown(); }

    // The column names and types must match the QFETCH lines of the test. The expected map covers
    // all seven customer edits, including the one that was typed into.
    void foundCustomerFillsTheWindow_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Values>("expected");
        // The sales window rewrites the number from the row; the repair window keeps what was typed.
        QTest::newRow("sales by number")
            << u"sales"_s << u"number"_s << u"007"_s << customerValues(kZhang, u"7"_s);
        // Nothing is typed into the number box here, so the 7 can only come from the row that was
        // found.
        QTest::newRow("sales by name")
            << u"sales"_s << u"name"_s << u"张三"_s << customerValues(kZhang, u"7"_s);
        QTest::newRow("sales by phone")
            << u"sales"_s << u"phone"_s << u"0551-6601"_s << customerValues(kZhang, u"7"_s);
        QTest::newRow("sales by mobile")
            << u"sales"_s << u"mobile"_s << u"13900000007"_s << customerValues(kZhang, u"7"_s);
        // An empty mobile edit finds the customer stored without one.
        QTest::newRow("sales by empty mobile")
            << u"sales"_s << u"mobile"_s << u""_s << customerValues(kZhao, u"9"_s);
        // 007 finds customer 7 because the text is compared as a whole number, yet the box is
        // expected to keep its leading zeros.
        QTest::newRow("repairs by number")
            << u"repairs"_s << u"number"_s << u"007"_s << customerValues(kZhang, u"007"_s);
        QTest::newRow("repairs by name")
            << u"repairs"_s << u"name"_s << u"张三"_s << customerValues(kZhang, u"7"_s);
        QTest::newRow("repairs by phone")
            << u"repairs"_s << u"phone"_s << u"0551-6601"_s << customerValues(kZhang, u"7"_s);
        QTest::newRow("repairs by mobile")
            << u"repairs"_s << u"mobile"_s << u"13900000007"_s << customerValues(kZhang, u"7"_s);
    }

    void foundCustomerFillsTheWindow() {
        QFETCH(QString, kind);
        QFETCH(QString, source);
        QFETCH(QString, typed);
        // The alias is needed in this macro: the comma in QMap<QString, QString> would be taken as
        // a separator between macro arguments.
        QFETCH(Values, expected);
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        // With two customers stored, a lookup that ignores the typed text and takes some row would
        // fail for one of them.
        addCustomer(fx, kZhao);
        auto window = makeWindow(kind);
        // The focus check at the end depends on an active window, so the test stops here if the
        // window does not become active.
        QVERIFY(showActive(window.get()));
        // Old text goes into all seven boxes first. For the second customer, who has no contact,
        // mobile or tax number, this shows that those boxes are really emptied and were not just
        // blank from the start.
        for (const QString& key : expected.keys())
            field(window.get(), key)->setText(QStringLiteral("旧"));
        QLineEdit* from = field(window.get(), source);
        // typeText() empties the edit before typing. In the row with the empty mobile number that
        // removes the old text, and Enter is then pressed in an empty box.
        typeText(from, typed);
        sdtest::pressEnter(from);

        // Checked before the boxes so that, if the lookup fails, the test output shows the message
        // the user would have seen.
        QVERIFY2(sdtest::messages().isEmpty(), qPrintable(sdtest::lastMessage()));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(field(window.get(), it.key())->text(), it.value());
        QVERIFY(sdtest::find<QPushButton>(window.get(), QStringLiteral("BitBtn2"))->isEnabled());
        // After a hit the focus moves on to Edit4, so the operator can continue with the entry
        // without touching the mouse.
        QCOMPARE(QApplication::focusWidget(), edit(window.get(), "Edit4"));
    }

    // Each row lists the edits that must end up empty. Edits left out of the list must keep their
    // old text, so the rows also catch clearing too much.
    void missingCustomerClearsItsTable_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("cleared");
        const QStringList customer = {u"number"_s, u"name"_s,    u"contact"_s,  u"phone"_s,
                                      u"mobile"_s, u"address"_s, u"taxNumber"_s};
        // Sales: 订购型号, 客服人员 and, by name, 发票号码; repairs: both serial numbers.
        const QStringList salesByName = customer + QStringList{u"Edit4"_s, u"Edit11"_s, u"Edit12"_s};
        // Edit12 is missing here on purpose: only the search by name empties it, so after a search
        // by phone, number or mobile it still holds the old text.
        const QStringList salesOthers = customer + QStringList{u"Edit4"_s, u"Edit11"_s};
        const QStringList repairs = customer + QStringList{u"Edit4"_s, u"Edit8"_s};
        // A trailing blank is part of the name: no trimming.
        QTest::newRow("sales by name") << u"sales"_s << u"name"_s << u"张三 "_s << salesByName;
        // 0551 is the start of the stored 0551-6601. Enter must not accept it, because this lookup
        // needs the complete value, unlike the list buttons, which search for a part.
        QTest::newRow("sales by phone") << u"sales"_s << u"phone"_s << u"0551"_s << salesOthers;
        // 99 is a valid whole number that no stored customer has, so this is the case "not found"
        // and not the case "not a number".
        QTest::newRow("sales by number") << u"sales"_s << u"number"_s << u"99"_s << salesOthers;
        QTest::newRow("sales by mobile") << u"sales"_s << u"mobile"_s << u"139"_s << salesOthers;
        QTest::newRow("repairs by name") << u"repairs"_s << u"name"_s << u"张"_s << repairs;
        QTest::newRow("repairs by phone") << u"repairs"_s << u"phone"_s << u"0551"_s << repairs;
        QTest::newRow("repairs by number") << u"repairs"_s << u"number"_s << u"99"_s << repairs;
        QTest::newRow("repairs by mobile") << u"repairs"_s << u"mobile"_s << u"139"_s << repairs;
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
        // Switched on by hand, so that the later check proves the button was turned off and not
        // merely off since the window opened.
        save->setEnabled(true);
        // Fills the edits outside the customer group too, which is how untouched ones can be told
        // from cleared ones afterwards.
        for (const QString& key : allEdits(window.get(), kind))
            field(window.get(), key)->setText(QStringLiteral("旧"));
        QLineEdit* from = field(window.get(), source);
        typeText(from, typed);
        sdtest::pressEnter(from);

        const Dialogs::Shown shown = lastShown();
        // lastShown() returns a default value when nothing was shown, so the count makes sure that
        // there was a message, and only one.
        QCOMPARE(sdtest::messages().size(), 1);
        // The wording differs by one character: sales ends with a full-width exclamation mark,
        // repairs with an ASCII one. For the caption it is the repair window that has the extra
        // mark.
        QCOMPARE(shown.text, kind == QStringLiteral("sales") ? QStringLiteral("此客户不存在！")
                                                             : QStringLiteral("此客户不存在!"));
        QCOMPARE(shown.caption,
                 kind == QStringLiteral("sales") ? QStringLiteral("提示") : QStringLiteral("提示！"));
        QCOMPARE(shown.icon, Dialogs::Icon::Error);
        QCOMPARE(shown.buttons, Dialogs::Buttons::Ok);
        QVERIFY(!save->isEnabled());
        // For "sales by phone" this expects Edit4 and the phone box to be empty, and Edit12 to
        // hold the old text still.
        for (const QString& key : allEdits(window.get(), kind)) {
            const QString expected = cleared.contains(key) ? QString()
                                     : key == source       ? typed
                                                           : QStringLiteral("旧");
            QCOMPARE(field(window.get(), key)->text(), expected);
        }
        // The focus stays in the box that was searched from, ready for another try.
        QCOMPARE(QApplication::focusWidget(), from);
    }

    // Both windows are tested in one loop, not in data rows, so each pass builds its own fixture
    // and clears the message log itself.
    void customerNumberThatIsNoWholeNumber() {
        for (const QString& kind : {QStringLiteral("sales"), QStringLiteral("repairs")}) {
            sdtest::ProgramFolderFixture fx;
            addCustomer(fx, kZhang);
            auto window = makeWindow(kind);
            QVERIFY(showActive(window.get()));
            QLineEdit* number = window->customerEdits().number;
            auto* save = sdtest::find<QPushButton>(window.get(), QStringLiteral("BitBtn2"));
            save->setEnabled(true);
            // This text shows later that a rejected number leaves the other boxes alone, whereas a
            // customer that is not found empties them.
            window->customerEdits().name->setText(QStringLiteral("旧"));

            // Empty: nothing happens at all.
            sdtest::pressEnter(number);
            QVERIFY(sdtest::messages().isEmpty());

            // The text starts with the number of a stored customer. Reading only the leading
            // digits would find customer 7, so the whole text has to be a number.
            typeText(number, QStringLiteral("7 or 1=1"));
            sdtest::pressEnter(number);
            const Dialogs::Shown shown = lastShown();
            QCOMPARE(shown.text, QStringLiteral("'7 or 1=1'不是有效的整数值"));
            // The conversion error carries the application title, not the caption used for a
            // customer that is not found.
            QCOMPARE(shown.caption, Dialogs::kApplicationTitle);
            QCOMPARE(shown.icon, Dialogs::Icon::Error);
            QCOMPARE(number->text(), QStringLiteral("7 or 1=1"));
            QCOMPARE(window->customerEdits().name->text(), QStringLiteral("旧"));
            QVERIFY(!save->isEnabled()); // the number was typed by hand
            // init() does not run between passes of the loop. Without this the second window would
            // fail its check that an empty number shows no message.
            Dialogs::clearShown();
        }
    }

    // The button may be usable only while the boxes come from a stored customer. The steps go from
    // a failed lookup through typing by hand to a pick from the list.
    void saveButtonFollowsTheLastLookupOrPick() {
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        Tdinggou w;
        const CustomerLookup::Edits& customer = w.customerEdits();
        QVERIFY(showActive(&w));
        typeText(customer.name, QStringLiteral("无此人"));
        sdtest::pressEnter(customer.name);
        QVERIFY(!w.BitBtn2->isEnabled());
        // Typing a real customer by hand does not make the save usable.
        typeText(customer.number, QStringLiteral("7"));
        // Number and name now match the stored customer exactly, but Enter was not pressed, so
        // nothing has confirmed them.
        typeText(customer.name, QStringLiteral("张三"));
        QVERIFY(!w.BitBtn2->isEnabled());

        // One character is enough for the list button, which finds names containing the text.
        // Enter would report this same text as not found.
        typeText(customer.name, QStringLiteral("张"));
        sdtest::click(w.BitBtn1);
        QVERIFY(w.GroupBox2->isVisible());
        sdtest::doubleClickRow(w.DBGridEh2->view(), 0);
        QVERIFY(w.BitBtn2->isEnabled());
        QVERIFY(!w.GroupBox2->isVisible());
        // The number was typed earlier, but the tax number was not, so it shows that the pick
        // fills in the rest of the row.
        QCOMPARE(customer.number->text(), QStringLiteral("7"));
        QCOMPARE(customer.taxNumber->text(), kZhang.taxNumber);
        QCOMPARE(QApplication::focusWidget(), w.Edit4);

        // "关闭" only hides the list.
        sdtest::click(w.BitBtn1);
        sdtest::click(w.BitBtn4);
        QVERIFY(!w.GroupBox2->isVisible());
        // Closing the list picks nothing, so the customer chosen before it was opened stays valid
        // and can still be saved.
        QVERIFY(w.BitBtn2->isEnabled());
        QCOMPARE(customer.name->text(), QStringLiteral("张三"));
    }

    // A customer box changed by hand after a lookup would store one customer's number with
    // another's name: the save waits for the next lookup or pick.
    void aHandEditedCustomerBoxDisablesTheSave_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("box");
        QTest::newRow("sales number") << QStringLiteral("sales") << QStringLiteral("number");
        QTest::newRow("sales name") << QStringLiteral("sales") << QStringLiteral("name");
        QTest::newRow("repairs number") << QStringLiteral("repairs") << QStringLiteral("number");
        QTest::newRow("repairs phone") << QStringLiteral("repairs") << QStringLiteral("phone");
    }
    // Starts from a successful lookup, because only then is there an enabled button that the edit
    // can switch off.
    void aHandEditedCustomerBoxDisablesTheSave() {
        QFETCH(QString, kind);
        QFETCH(QString, box);
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        auto window = makeWindow(kind);
        QVERIFY(showActive(window.get()));
        QLineEdit* number = window->customerEdits().number;
        auto* save = sdtest::find<QPushButton>(window.get(), QStringLiteral("BitBtn2"));
        typeText(number, QStringLiteral("7"));
        sdtest::pressEnter(number);
        QVERIFY(save->isEnabled());
        // The 100 goes into Edit6 for sales and Edit5 for repairs, so that a blank there is not
        // what keeps the record from being stored.
        edit(window.get(), kind == QStringLiteral("sales") ? "Edit6" : "Edit5")
            ->setText(QStringLiteral("100"));

        typeText(field(window.get(), box), QStringLiteral("2"));
        QVERIFY(!save->isEnabled());
        sdtest::click(save);
        // Counts cannot be negative, so a sum of 0 means that neither table got a row, whichever
        // window is being tested.
        QCOMPARE(count(fx, QStringLiteral("dinggou")) + count(fx, QStringLiteral("维修记录")), 0);
        // A new lookup makes it usable again.
        typeText(number, QStringLiteral("7"));
        sdtest::pressEnter(number);
        QVERIFY(save->isEnabled());
    }

    // The two windows show one common search result but open and close their lists separately. The
    // steps build on each other: later ones use the search and the open list left by earlier ones.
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
        // This customer is stored last and has the highest number but comes first by name, so the
        // expected order can come neither from insertion nor from the number.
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
        // findChild() gives null when a menu action did not create its window; the lines below use
        // both pointers without asking again.
        QVERIFY(sales && repairs);
        QCOMPARE(sales->parentWidget()->windowTitle(), QStringLiteral("订购（销售）记录录入"));
        QCOMPARE(repairs->parentWidget()->windowTitle(), QStringLiteral("维修记录录入"));
        QCOMPARE(sales->parentWidget()->pos(), QPoint(300, 0));
        QCOMPARE(repairs->parentWidget()->pos(), QPoint(280, 0));
        // The casts give both pointers the same type, which the braced list needs for its element
        // type to be deduced.
        for (QWidget* w : {static_cast<QWidget*>(sales), static_cast<QWidget*>(repairs)})
            QVERIFY(!(w->parentWidget()->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!sales->GroupBox2->isVisible());

        // Contains, ordered by name; the other window's list shows the same rows.
        typeText(sales->customerEdits().name, QStringLiteral("张"));
        sdtest::click(sales->BitBtn1);
        QVERIFY(sales->GroupBox2->isVisible());
        const QStringList zhang = {QStringLiteral("张一"), QStringLiteral("张三"), QStringLiteral("张三丰")};
        QCOMPARE(gridNames(sales->DBGridEh2), zhang);
        QCOMPARE(gridNames(repairs->DBGridEh2), zhang);
        // The rows are shared but the visibility is not: a search in one window must not open the
        // list in the other.
        QVERIFY(!repairs->GroupBox2->isVisible());

        // A typed wildcard keeps its meaning.
        typeText(repairs->customerEdits().name, QStringLiteral("张%丰"));
        sdtest::click(repairs->BitBtn1);
        // The percent sign stands for any run of characters, so 张三丰 matches while 张三 and 张一, which
        // lack the last character, do not.
        QCOMPARE(gridNames(repairs->DBGridEh2), QStringList{QStringLiteral("张三丰")});
        QCOMPARE(gridNames(sales->DBGridEh2), QStringList{QStringLiteral("张三丰")});

        // A search in the sales window, the pick in the repair window: it takes that search's row.
        typeText(sales->customerEdits().phone, QStringLiteral("6611"));
        sdtest::click(sales->BitBtn7);
        // The repair window's list is still open from its own search, but its rows are now those
        // of the sales search by phone. 6611 occurs only in the number of customer 11, so row 0 is
        // 张一.
        sdtest::doubleClickRow(repairs->DBGridEh2->view(), 0);
        const CustomerLookup::Edits& repairCustomer = repairs->customerEdits();
        QCOMPARE(repairCustomer.name->text(), QStringLiteral("张一"));
        QCOMPARE(repairCustomer.number->text(), QStringLiteral("11"));
        QCOMPARE(repairCustomer.address->text(), QStringLiteral("南街"));
        QVERIFY(repairs->BitBtn2->isEnabled());
        QVERIFY(!repairs->GroupBox2->isVisible());

        // An empty edit lists everybody by name.
        sales->customerEdits().mobile->clear();
        sdtest::click(sales->BitBtn8);
        // The parentheses around the braces are needed: QCOMPARE is a macro, and braces alone
        // would not protect the commas in the list.
        QCOMPARE(gridNames(sales->DBGridEh2),
                 QStringList({QStringLiteral("张一"), QStringLiteral("张三"), QStringLiteral("张三丰"),
                              QStringLiteral("赵六")}));

        // Nothing found: no message, and double-clicking the empty list empties the customer.
        typeText(repairCustomer.mobile, QStringLiteral("无此号"));
        sdtest::click(repairs->BitBtn8);
        QCOMPARE(repairs->DBGridEh2->view()->model()->rowCount(), 0);
        QVERIFY(sdtest::messages().isEmpty());
        // There is no row to aim at, so the double click goes to a point in the empty viewport.
        QTest::mouseDClick(repairs->DBGridEh2->view()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        // Iterating over a QMap yields its values, here the seven edits. They held 张一 from the
        // earlier pick, so blanks mean they were cleared.
        for (QLineEdit* e : customerFields(repairs))
            QCOMPARE(e->text(), QString());
        QVERIFY(!repairs->BitBtn2->isEnabled());
        QVERIFY(!repairs->GroupBox2->isVisible());
    }

    // The dialog is created by the test and never handed to the window, so the buttons have to
    // open this existing instance.
    void newCustomerButtonsOpenTheAddDialogModally() {
        sdtest::ProgramFolderFixture fx;
        Txinzengkehu dialog;
        Tweixiu w;
        QVERIFY(showActive(&w));
        for (QPushButton* button : {w.BitBtn6, w.BitBtn5}) {
            bool shown = false;
            // The click returns only after the modal dialog has closed. The check and the reject
            // are therefore queued beforehand to run in the dialog's own event loop; without the
            // reject the test would hang.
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

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it, or the program does not link.
SD_TEST_MAIN(TestLookup)
#include "test_lookup.moc"
