/*
 * Drives the program's real windows with typed keys and button clicks and hands each action to the
 * Harness as a Case. pickFromShop() comes first: it reads from the shop database the customer,
 * search terms and periods that measureWindows() and measureExports() use. Many results land in
 * queries shared through DM1, so a case's check and note look at the query its window has just
 * filled, and they must run before another window refills it. browseAllRecords() measures nothing
 * itself; it walks the large lists and reports each step to its caller.
 */
#include "Scenarios.h"

#include "Harness.h"
#include "ShopGenerator.h"

#include "core/data/DM1.h"
#include "core/security/CurrentOperator.h"
#include "core/transactions/ArrearsStore.h"
#include "db/Database.h"
#include "gui/counter/Tjiexiu.h"
#include "gui/counter/Tzaixiu.h"
#include "gui/masterdata/Tkehu.h"
#include "gui/reports/PrintDBGridEh.h"
#include "gui/reports/PrintPreviewWindow.h"
#include "gui/reports/Tchaxun.h"
#include "gui/reports/Thuizong.h"
#include "gui/reports/Tjiaokuanjilu.h"
#include "gui/reports/Tyiri.h"
#include "gui/transactions/Tbushou.h"
#include "gui/transactions/Tdinggou.h"
#include "gui/transactions/Tdingxiugai.h"
#include "gui/transactions/Tweixiu.h"
#include "gui/transactions/Tweixiugai.h"
#include "gui/ui/DBGrid.h"
#include "gui/ui/Dialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

namespace sd::bench {

namespace {

// Dates are stored as text in this form, whose alphabetical order is also the order of time;
// max(日期) and the >= comparisons below rely on that.
const QString kDate = QStringLiteral("yyyy-MM-dd");

// Takes the text and parameters the query holds at the moment of the call.
BoundStatement statementOf(const Query* query) {
    return {query->sql(), query->params()};
}

QString lastMessage() {
    const auto shown = Dialogs::shown();
    return shown.isEmpty() ? QString() : shown.last().text;
}

// The message a run should end with, or what it ended with instead.
QString expectMessage(const QString& expected) {
    // The whole text must match, so a message reworded in the program fails the case. When no box
    // was shown, the quoted part after "saw" is empty.
    const QString last = lastMessage();
    return last == expected ? QString() : QStringLiteral("expected “%1”, saw “%2”").arg(expected, last);
}

// The caller owns the window. Events are processed so that it is laid out before a case begins;
// otherwise readVisibleCells() might not find which rows are in view.
template <class W> W* openWindow() {
    auto* w = new W;
    w->show();
    QCoreApplication::processEvents();
    return w;
}

// Gives -1 when the grid has no such field. checkFooterSum() reports that as a failure, while
// browseSorted() falls back to the first column.
int gridColumn(const DBGrid* grid, const QString& field) {
    for (int i = 0; i < grid->columns().size(); ++i) {
        if (grid->columns()[i].field == field)
            return i;
    }
    return -1;
}

// The grid's sum footer against the database's own sum over the same statement.
QString checkFooterSum(DBGrid* grid, const QString& field) {
    const int column = gridColumn(grid, field);
    const Query* q = grid->query();
    const auto shown = column >= 0 ? grid->footerNumber(column) : std::nullopt;
    QString error;
    // Wraps the grid's own statement as a subquery with the same parameters, so the sum covers the
    // rows the filters let through. coalesce turns the null sum of an empty result into 0, which
    // leaves an invalid value to mean that the query failed.
    const QVariant expected = DM1->ADOConnection1.scalar(QStringLiteral("select coalesce(sum(") + field +
                                                             QStringLiteral("), 0) from (") + q->sql() +
                                                             QStringLiteral(") as shown"),
                                                         q->params(), &error);
    if (!shown || !expected.isValid())
        return QStringLiteral("no footer sum for ") + field + QLatin1Char(' ') + error;
    // Compares whole money units, so no rounding can hide or cause a difference; the two decimals
    // are only for the message.
    if (shown->units() != expected.toLongLong())
        return QStringLiteral("footer %1 shows %2, the table holds %3")
            .arg(field, shown->toString(2), Money::fromUnits(expected.toLongLong()).toString(2));
    return {};
}

QString count(const Query* q) {
    return QString::number(q->recordCount());
}

} // namespace

// Fills the picks from the data, so that the searches find something in a shop of any size.
// Returns false when no customer fits or no busy day can be determined; only the first case sets
// the error text.
bool pickFromShop(Database& db, ShopPicks* p, QString* error) {
    // A regular customer (every sixteenth) from the middle of the list, a person with both phones.
    const qint64 middle = db.scalar(QStringLiteral("select max(客户编号) from 客户信息")).toLongLong() / 2;
    // Takes the first fitting number from the middle up. If the largest number is 10000, the
    // search starts at 5000 and the first candidate is 5009, as 5009 % 16 is 1.
    Statement st(db,
                 QStringLiteral("select 客户编号, 客户名称, 电话, 手机 from 客户信息 where 客户编号 >= ? and "
                                "客户编号 % 16 = 1 and 电话 <> '' and 手机 <> '' and 身份证号 = '' "
                                "order by 客户编号 limit 1"));
    st.bind(1, middle);
    if (!st.next()) {
        if (error)
            *error = QStringLiteral("no customer with both phones: ") + st.error();
        return false;
    }
    p->customerNumber = st.value(0).toLongLong();
    p->name = st.value(1).toString();
    p->phone = st.value(2).toString();
    p->mobile = st.value(3).toString();
    // Part of the name, for the contains-searches: a name of three or more characters loses its
    // first, a shorter one keeps only its last. ABC gives BC, and AB gives B.
    p->nameTerm = p->name.size() >= 3 ? p->name.mid(1) : p->name.right(1);
    // Four characters from the third on: 13812345 gives 8123.
    p->phoneTerm = p->phone.mid(2, 4);
    const QString address =
        db.scalar(QStringLiteral("select 地址 from 客户信息 where 客户编号=?"), {p->customerNumber})
            .toString();
    // Finds whichever mark comes first in the address. A mark at position 0 is skipped, since
    // nothing would stand before it. The term includes the mark; an address without one gives its
    // first two characters.
    qsizetype end = -1;
    for (const QString& mark : {QStringLiteral("镇"), QStringLiteral("乡")}) {
        const qsizetype at = address.indexOf(mark);
        if (at > 0 && (end < 0 || at < end))
            end = at;
    }
    p->township = end > 0 ? address.left(end + 1) : address.left(2);

    p->lastDay =
        QDate::fromString(db.scalar(QStringLiteral("select max(日期) from dinggou")).toString(), kDate);
    // With no sales, or a date that does not parse, the constant last day keeps the periods below
    // valid.
    if (!p->lastDay.isValid())
        p->lastDay = kLastDay;
    // The day with the most sales in the 365 days up to the last one; of equally busy days the
    // later wins.
    p->busyDay =
        QDate::fromString(db.scalar(QStringLiteral("select 日期 from dinggou where 日期 >= ? group by 日期 "
                                                   "order by count(*) desc, 日期 desc limit 1"),
                                    {p->lastDay.addDays(-365).toString(kDate)})
                              .toString(),
                          kDate);
    // The last complete month before the final sale's month: a last day of 2024-05-17 gives
    // 2024-04-01 to 2024-04-30.
    p->monthLast = QDate(p->lastDay.year(), p->lastDay.month(), 1).addDays(-1);
    p->monthFirst = QDate(p->monthLast.year(), p->monthLast.month(), 1);
    // The last complete quarter. For May, (5 - 1) / 3 * 3 + 1 is 4, so the day before 1 April ends
    // the quarter and two months back from March begins it in January. For a January date the
    // result is October to December of the year before.
    p->quarterLast = QDate(p->lastDay.year(), (p->lastDay.month() - 1) / 3 * 3 + 1, 1).addDays(-1);
    p->quarterFirst = QDate(p->quarterLast.year(), p->quarterLast.month() - 2, 1);
    p->yearLast = QDate(p->lastDay.year() - 1, 12, 31);
    p->yearFirst = QDate(p->lastDay.year() - 1, 1, 1);
    // The most frequent first character among the customer names, which makes the contains-search
    // with many matches.
    p->commonTerm = db.scalar(QStringLiteral("select substr(客户名称, 1, 1) as c from 客户信息 group by c "
                                             "order by count(*) desc limit 1"))
                        .toString();
    // The name of a customer in arrears, from the middle of the list of unpaid entries.
    p->arrearsName =
        db.scalar(
              QStringLiteral("select 客户名称 from 帐款明细 where 付款情况='未付款' and 应付金额<>0 "
                             "and 客户名称<>'' order by id limit 1 offset (select count(*) / 2 from 帐款明细 "
                             "where 付款情况='未付款' and 应付金额<>0)"))
            .toString();
    // The first day of the latest period that holds at most `rows` sales.
    auto periodFor = [&](int rows) {
        // Finds the day of the sale numbered `rows` from the end and starts the period one day
        // later, because that day may hold more sales than fit. With rows = 3 and sales on 5, 5,
        // 4, 4 and 3 May, the third falls on 4 May, so the period starts on 5 May with two sales.
        const QVariant day = db.scalar(
            QStringLiteral("select 日期 from dinggou order by 日期 desc limit 1 offset ?"), {rows - 1});
        // No such row means that there are fewer sales than asked for, so the period covers
        // everything from kFirstDay.
        return day.isValid() ? QDate::fromString(day.toString(), kDate).addDays(1) : kFirstDay;
    };
    p->exportFirst = periodFor(100000);
    p->xlsFirst = periodFor(65534); // with the title and footer rows, the 65 536 lines of a sheet
    p->previewFirst = periodFor(1000);
    return p->busyDay.isValid();
}

// Opens each window once and runs its cases on it one after the other. Whatever a case leaves in
// the fields is still there for the next, so each prepare has to set the inputs its own case
// depends on. The windows stay open until the end, since the sales entry window is used again for
// the save.
void measureWindows(Harness& h, const ShopPicks& p) {
    const QString number = QString::number(p.customerNumber);

    // Sales entry: the exact lookups and the contains-searches of the customer box.
    auto* dinggou = openWindow<Tdinggou>();
    auto dinggouWindow = [dinggou]() -> QWidget* { return dinggou; };
    struct Lookup {
        QString name;
        QLineEdit* edit;
        QString text;
        std::function<QString()> check;
    };
    const QList<Lookup> lookups = {
        {QStringLiteral("Sales entry: lookup by customer number"), dinggou->Edit7, number,
         [dinggou, p] {
             // The number lookup is checked by the name it fills in. The phone and mobile lookups
             // below are checked by the number, while the name lookup accepts any number.
             return dinggou->Edit1->text() == p.name ? QString() : QStringLiteral("name not filled");
         }},
        {QStringLiteral("Sales entry: lookup by name"), dinggou->Edit1, p.name,
         [dinggou] {
             return dinggou->Edit7->text().isEmpty() ? QStringLiteral("number not filled") : QString();
         }},
        {QStringLiteral("Sales entry: lookup by phone"), dinggou->Edit3, p.phone,
         [dinggou, number] {
             return dinggou->Edit7->text() == number ? QString() : QStringLiteral("number not filled");
         }},
        {QStringLiteral("Sales entry: lookup by mobile"), dinggou->Edit8, p.mobile,
         [dinggou, number] {
             return dinggou->Edit7->text() == number ? QString() : QStringLiteral("number not filled");
         }},
    };
    for (const Lookup& l : lookups) {
        Case c;
        c.name = l.name;
        c.prepare = [l] { l.edit->setText(l.text); };
        // The key event is delivered before keyClick() returns, so the window's handler runs
        // inside the timed part.
        c.act = [l] { QTest::keyClick(l.edit, Qt::Key_Return); };
        c.window = dinggouWindow;
        // The lookup also asks what the customer owes: the raw side runs every statement the window ran.
        c.replayTrace = true;
        c.check = l.check;
        // Called once after the last run, so the count is that of the final result.
        c.note = [] { return count(DM1->ADOall); };
        h.measure(c);
    }
    struct Search {
        QString name;
        QLineEdit* edit;
        QString text;
        QPushButton* button;
    };
    const QList<Search> searches = {
        {QStringLiteral("Sales entry: name contains “%1”").arg(p.nameTerm), dinggou->Edit1, p.nameTerm,
         dinggou->BitBtn1},
        {QStringLiteral("Sales entry: phone contains “%1”").arg(p.phoneTerm), dinggou->Edit3, p.phoneTerm,
         dinggou->BitBtn7},
        {QStringLiteral("Sales entry: name contains “%1” (most matches)").arg(p.commonTerm), dinggou->Edit1,
         p.commonTerm, dinggou->BitBtn1},
    };
    for (const Search& s : searches) {
        Case c;
        // The term is part of the name, so two searches with different terms stay apart in the
        // table and can be chosen by the filter.
        c.name = s.name;
        c.prepare = [s] { s.edit->setText(s.text); };
        c.act = [s] { s.button->click(); };
        c.views = [dinggou] { return QList<QTableView*>{dinggou->DBGridEh2->view()}; };
        c.window = dinggouWindow;
        // Having this callback set is what makes the harness trace the run and replay it as a
        // read, rolled back. The replay itself uses the traced statements.
        c.statements = [] { return QList<BoundStatement>{statementOf(DM1->ADOQuery5)}; };
        c.check = [] { return DM1->ADOQuery5->isEmpty() ? QStringLiteral("nothing found") : QString(); };
        c.note = [] { return count(DM1->ADOQuery5); };
        h.measure(c);
    }

    // Customer history: the customer, then three grids with their footers.
    auto* chaxun = openWindow<Tchaxun>();
    // The same callbacks serve the searches by number and by name, as both fill the same three
    // grids.
    auto histories = [chaxun] {
        return QList<QTableView*>{chaxun->DBGridEh1->view(), chaxun->DBGridEh2->view(),
                                  chaxun->DBGridEh3->view()};
    };
    auto historyStatements = [] {
        return QList<BoundStatement>{statementOf(DM1->ADOall), statementOf(DM1->ADOQuery6),
                                     statementOf(DM1->ADOQuery7), statementOf(DM1->ADOQuery8)};
    };
    auto historyRows = [] {
        return QStringLiteral("%1+%2+%3")
            .arg(count(DM1->ADOQuery7), count(DM1->ADOQuery6), count(DM1->ADOQuery8));
    };
    auto historyCheck = [] {
        // Fails only when both of these are empty; a customer may have entries in just one of
        // them. The third grid is not looked at.
        return DM1->ADOQuery7->isEmpty() && DM1->ADOQuery6->isEmpty() ? QStringLiteral("no history")
                                                                      : QString();
    };
    {
        Case c;
        c.name = QStringLiteral("Customer history by number (3 grids)");
        // Only the field being searched by is set. The search by name below uses a different field
        // of the same window.
        c.prepare = [chaxun, number] { chaxun->Edit4->setText(number); };
        c.act = [chaxun] { QTest::keyClick(chaxun->Edit4, Qt::Key_Return); };
        c.views = histories;
        c.window = [chaxun]() -> QWidget* { return chaxun; };
        c.statements = historyStatements;
        c.check = historyCheck;
        c.note = historyRows;
        h.measure(c);
    }
    {
        Case c;
        c.name = QStringLiteral("Customer history by name (3 grids)");
        c.prepare = [chaxun, p] { chaxun->Edit1->setText(p.name); };
        c.act = [chaxun] { QTest::keyClick(chaxun->Edit1, Qt::Key_Return); };
        c.views = histories;
        c.window = [chaxun]() -> QWidget* { return chaxun; };
        c.statements = historyStatements;
        c.check = historyCheck;
        c.note = historyRows;
        h.measure(c);
    }

    // Payments received from the customer.
    auto* jiaokuan = openWindow<Tjiaokuanjilu>();
    {
        Case c;
        c.name = QStringLiteral("Payments of a customer");
        c.prepare = [jiaokuan, number] { jiaokuan->Edit4->setText(number); };
        c.act = [jiaokuan] { QTest::keyClick(jiaokuan->Edit4, Qt::Key_Return); };
        c.views = [jiaokuan] { return QList<QTableView*>{jiaokuan->DBGridEh1->view()}; };
        c.window = [jiaokuan]() -> QWidget* { return jiaokuan; };
        c.statements = [] {
            return QList<BoundStatement>{statementOf(DM1->ADOall), statementOf(DM1->ADOQuery9)};
        };
        c.check = [] { return DM1->ADOQuery9->isEmpty() ? QStringLiteral("no payments") : QString(); };
        c.note = [] { return count(DM1->ADOQuery9); };
        h.measure(c);
    }

    // One day's business.
    auto* yiri = openWindow<Tyiri>();
    {
        Case c;
        c.name = QStringLiteral("One day's overview (%1)").arg(p.busyDay.toString(kDate));
        c.prepare = [yiri, p] { yiri->DateTimePicker1->setDate(p.busyDay); };
        c.act = [yiri] { yiri->BitBtn1->click(); };
        c.views = [yiri] {
            return QList<QTableView*>{yiri->DBGridEh1->view(), yiri->DBGridEh2->view(),
                                      yiri->DBGridEh3->view()};
        };
        c.window = [yiri]() -> QWidget* { return yiri; };
        c.statements = [] {
            return QList<BoundStatement>{statementOf(DM1->ADOQuery12), statementOf(DM1->ADOQuery13),
                                         statementOf(DM1->ADOQuery14)};
        };
        // busyDay was picked for its number of sales, so an empty sales grid means that the query
        // went wrong. The other two grids may be empty.
        c.check = [] { return DM1->ADOQuery12->isEmpty() ? QStringLiteral("no sales that day") : QString(); };
        c.note = [] {
            return QStringLiteral("%1+%2+%3")
                .arg(count(DM1->ADOQuery12), count(DM1->ADOQuery13), count(DM1->ADOQuery14));
        };
        h.measure(c);
    }

    // A month's period summary with its filters.
    auto* huizong = openWindow<Thuizong>();
    auto huizongWindow = [huizong]() -> QWidget* { return huizong; };
    const QString month = p.monthFirst.toString(QStringLiteral("yyyy-MM"));
    // One panel's query: its button, its grid with the footer sum checked, its statement.
    auto summary = [&h, huizongWindow](const QString& name, std::function<void()> prepare,
                                       QPushButton* button, DBGrid* grid, Query* query,
                                       const QString& summed) {
        // Measures at once, before the next summary is set up, so a query refilled by a later case
        // cannot disturb this one. The footer check runs its own sum query after each run, outside
        // the timed part.
        Case c;
        c.name = name;
        c.prepare = std::move(prepare);
        c.act = [button] { button->click(); };
        c.views = [grid] { return QList<QTableView*>{grid->view()}; };
        c.window = huizongWindow;
        c.statements = [query] { return QList<BoundStatement>{statementOf(query)}; };
        c.check = [grid, summed] { return checkFooterSum(grid, summed); };
        c.note = [query] { return count(query); };
        h.measure(c);
    };
    summary(
        QStringLiteral("Period summary: sales of %1, any address and invoice").arg(month),
        [huizong, p] {
            // All the filters of the panel are set each time, because the window keeps the choices
            // of the case before.
            huizong->DateTimePicker1->setDate(p.monthFirst);
            huizong->DateTimePicker2->setDate(p.monthLast);
            huizong->Edit1->clear();
            // Index 0 is "issued", 1 "not issued" and 2 "any", in the order of the `invoices`
            // labels below.
            huizong->RadioGroup2->setItemIndex(2);
        },
        huizong->BitBtn1, huizong->DBGridEh1, DM1->ADOQuery15, QStringLiteral("价格"));
    summary(
        QStringLiteral("Period summary: repairs of %1 in %2, invoice not issued").arg(month, p.township),
        [huizong, p] {
            huizong->DateTimePicker3->setDate(p.monthFirst);
            huizong->DateTimePicker4->setDate(p.monthLast);
            huizong->Edit2->setText(p.township);
            huizong->RadioGroup4->setItemIndex(1);
        },
        huizong->BitBtn4, huizong->DBGridEh2, DM1->ADOQuery16, QStringLiteral("维修费"));
    summary(
        QStringLiteral("Period summary: account entries of %1 in %2, paid").arg(month, p.township),
        [huizong, p] {
            huizong->DateTimePicker5->setDate(p.monthFirst);
            huizong->DateTimePicker6->setDate(p.monthLast);
            huizong->Edit3->setText(p.township);
            huizong->RadioGroup3->setItemIndex(2);
            // This group filters by payment: 0 is no filter, 1 paid and 2 unpaid, in the order of
            // the `payments` labels below.
            huizong->RadioGroup1->setItemIndex(1);
        },
        huizong->BitBtn6, huizong->DBGridEh3, DM1->ADOQuery17, QStringLiteral("应付金额"));

    // Quarters and years in one township: the summaries that gather thousands of rows.
    enum class Panel { Sales, Repairs, Accounts };
    struct Period {
        QString name;
        QDate first;
        QDate last;
    };
    // The quarter's number comes from its first month: April gives (4 - 1) / 3 + 1 = 2, so the
    // label ends in Q2.
    const Period quarter = {
        QStringLiteral("%1-Q%2").arg(p.quarterFirst.year()).arg((p.quarterFirst.month() - 1) / 3 + 1),
        p.quarterFirst, p.quarterLast};
    const Period year = {QString::number(p.yearFirst.year()), p.yearFirst, p.yearLast};
    // The positions are the item indexes of the radio groups. township() uses one number both for
    // the label and for the selection, so the order must stay the same as in the window.
    const QStringList invoices = {QStringLiteral("invoice issued"), QStringLiteral("invoice not issued"),
                                  QStringLiteral("any invoice")};
    const QStringList payments = {QString(), QStringLiteral(", paid"), QStringLiteral(", unpaid")};
    // Builds one summary case for a panel and a period, with the township as the address filter.
    // `payment` takes effect only for accounts; the other panels pass 0, whose label is empty, so
    // that the name does not claim a filter that is not set.
    auto township = [&](Panel panel, const Period& period, int invoice, int payment) {
        const QString what = panel == Panel::Sales     ? QStringLiteral("sales")
                             : panel == Panel::Repairs ? QStringLiteral("repairs")
                                                       : QStringLiteral("account entries");
        const QString name = QStringLiteral("Period summary: %1 of %2 in %3, %4%5")
                                 .arg(what, period.name, p.township, invoices[invoice], payments[payment]);
        // Each panel has its own date fields, address field and invoice group. The four choices
        // from here on must name controls of the same panel, and of the one whose button is
        // pressed at the end.
        QDateEdit* from = panel == Panel::Sales     ? huizong->DateTimePicker1
                          : panel == Panel::Repairs ? huizong->DateTimePicker3
                                                    : huizong->DateTimePicker5;
        QDateEdit* to = panel == Panel::Sales     ? huizong->DateTimePicker2
                        : panel == Panel::Repairs ? huizong->DateTimePicker4
                                                  : huizong->DateTimePicker6;
        QLineEdit* address = panel == Panel::Sales     ? huizong->Edit1
                             : panel == Panel::Repairs ? huizong->Edit2
                                                       : huizong->Edit3;
        ReportRadioGroup* invoiceGroup = panel == Panel::Sales     ? huizong->RadioGroup2
                                         : panel == Panel::Repairs ? huizong->RadioGroup4
                                                                   : huizong->RadioGroup3;
        // Copies the period and the control pointers, because the harness calls this later, before
        // every run. The township is copied by itself, which spares a copy of all the picks.
        auto prepare = [=, town = p.township] {
            from->setDate(period.first);
            to->setDate(period.last);
            address->setText(town);
            invoiceGroup->setItemIndex(invoice);
            if (panel == Panel::Accounts)
                huizong->RadioGroup1->setItemIndex(payment);
        };
        if (panel == Panel::Sales)
            summary(name, prepare, huizong->BitBtn1, huizong->DBGridEh1, DM1->ADOQuery15,
                    QStringLiteral("价格"));
        else if (panel == Panel::Repairs)
            summary(name, prepare, huizong->BitBtn4, huizong->DBGridEh2, DM1->ADOQuery16,
                    QStringLiteral("维修费"));
        else
            summary(name, prepare, huizong->BitBtn6, huizong->DBGridEh3, DM1->ADOQuery17,
                    QStringLiteral("应付金额"));
    };
    township(Panel::Sales, quarter, 0, 0);
    township(Panel::Sales, year, 2, 0);
    township(Panel::Repairs, quarter, 1, 0);
    township(Panel::Repairs, year, 2, 0);
    township(Panel::Accounts, quarter, 2, 1);
    township(Panel::Accounts, quarter, 2, 2);
    township(Panel::Accounts, year, 2, 1);
    township(Panel::Accounts, year, 2, 2);

    // Arrears: every unpaid entry, then collecting ten of them.
    auto* bushou = openWindow<Tbushou>();
    {
        // 模糊查找: the contains-search into the pick list over the arrears window.
        Case c;
        c.name = QStringLiteral("Arrears: name contains “%1”").arg(p.nameTerm);
        c.prepare = [bushou, p] {
            bushou->ComboBox1->setCurrentIndex(0);
            bushou->Edit6->setText(p.nameTerm);
        };
        c.act = [bushou] { bushou->BitBtn12->click(); };
        c.views = [bushou] { return QList<QTableView*>{bushou->DBGridEh2->view()}; };
        c.window = [bushou]() -> QWidget* { return bushou; };
        c.statements = [] { return QList<BoundStatement>{statementOf(DM1->ADOQuery5)}; };
        c.check = [] { return DM1->ADOQuery5->isEmpty() ? QStringLiteral("nothing found") : QString(); };
        c.note = [] { return count(DM1->ADOQuery5); };
        // The pick list lies over the window. Hiding it after every run makes the next one show it
        // afresh and keeps it out of the pictures painted for later cases.
        c.cleanup = [bushou] { bushou->GroupBox3->hide(); };
        h.measure(c);
    }
    // A list of unpaid entries shown by a click of `button`.
    auto arrearsList = [&h, bushou](const QString& name, QPushButton* button, std::function<void()> prepare) {
        Case c;
        c.name = name;
        c.prepare = std::move(prepare);
        c.act = [button] { button->click(); };
        c.views = [bushou] { return QList<QTableView*>{bushou->ListView1}; };
        c.window = [bushou]() -> QWidget* { return bushou; };
        // The list is filled through a model of the window's own, so the check and the note ask
        // that model. The statements are taken from the trace, and the second flag has them rolled
        // back, as showing a list should leave nothing behind.
        c.replayTrace = true;
        c.replayRolledBack = true;
        c.check = [bushou] {
            return bushou->arrears()->rowCount() == 0 ? QStringLiteral("no arrears") : QString();
        };
        c.note = [bushou] { return QString::number(bushou->arrears()->rowCount()); };
        h.measure(c);
    };
    // The customer by name, then the unpaid entries that carry that name.
    arrearsList(QStringLiteral("Arrears: a customer's unpaid entries by name"), bushou->BitBtn9,
                [bushou, p] { bushou->Edit1->setText(p.arrearsName); });
    // With an empty prepare the harness goes straight to the click.
    arrearsList(QStringLiteral("Arrears: 显示全部欠款"), bushou->BitBtn2, {});
    {
        Case c;
        c.name = QStringLiteral("Arrears: collect 10 entries");
        // What is needed to undo one collection: the entries it marked as paid and the highest
        // payment rowid from before it.
        struct Collected {
            QStringList ids;
            qint64 lastPayment = 0;
        };
        // Shared because prepare fills it and beforeRaw reads it: the two callbacks hold separate
        // copies of the pointer but must see the same record.
        auto collected = std::make_shared<Collected>();
        // Marks the entries unpaid again and deletes the payments added since. With a last rowid
        // of 5000, payments 5001 to 5010 go. In an empty table max() is null and becomes 0, so
        // that every payment added is removed.
        static const auto revert = [](const Collected& done) {
            Database& db = DM1->ADOConnection1;
            for (const QString& id : done.ids)
                db.exec(QStringLiteral("update 帐款明细 set 付款情况='未付款' where id=?"), {id});
            db.exec(QStringLiteral("delete from 收款记录 where rowid>?"), {done.lastPayment});
        };
        c.prepare = [bushou, collected] {
            // Reloads the unpaid entries for this run. Nothing undoes the collection after the
            // replay, so the entries of the run before stay paid and ten others come up here.
            bushou->BitBtn2->click();
            ArrearsListModel* list = bushou->arrears();
            collected->ids.clear();
            // Takes fewer than ten when the list is shorter. The boxes are ticked through the
            // model, as a user's click would do, and each id is noted for the undo.
            for (int row = 0; row < std::min(10, list->rowCount()); ++row) {
                list->setData(list->index(row, 0), Qt::Checked, Qt::CheckStateRole);
                collected->ids << list->entry(row).id;
            }
            collected->lastPayment =
                DM1->ADOConnection1.scalar(QStringLiteral("select max(rowid) from 收款记录")).toLongLong();
            // The raw side replays on what the window's collection left and the revert below put
            // back: the entries' places among the paid ones in the indexes and the payments' pages
            // are free then. The same collection made and reverted first gives the window that
            // state too. (The generated shop's indexes are packed full, built after their rows:
            // whichever side moved an entry there first split pages, which a shop's indexes, grown
            // entry by entry, seldom need.)
            collectArrears(DM1->ADOConnection1, list->tickedEntries(), CurrentOperator().Number,
                           QDate::currentDate());
            // Only the database is put back. The list is not reloaded, so its ticks remain and the
            // button pressed in act collects these same entries.
            revert(*collected);
        };
        // The replay must find the same ten entries unpaid and add the same ten payments.
        c.beforeRaw = [collected] { revert(*collected); };
        c.act = [bushou] { bushou->BitBtn3->click(); };
        c.window = [bushou]() -> QWidget* { return bushou; };
        c.replayTrace = true;
        c.check = [] { return expectMessage(QStringLiteral("补收欠款成功！")); };
        c.note = [] { return QStringLiteral("10"); };
        h.measure(c);
    }

    // Saves: numbering reads the largest number in use inside the transaction.
    {
        Case c;
        c.name = QStringLiteral("Save a sale");
        // Looks up the customer and fills in the sale before the clock and the trace start, so the
        // measurement and the replay cover only the save. The lookup comes first, since it fills
        // the customer's fields. Repeating all of it each run means that nothing depends on what
        // the save leaves in the window.
        c.prepare = [dinggou, number] {
            dinggou->Edit7->setText(number);
            QTest::keyClick(dinggou->Edit7, Qt::Key_Return);
            dinggou->Edit4->setText(QStringLiteral("星辰台式机 D5200"));
            dinggou->Edit5->setText(QStringLiteral("SNBENCH0001"));
            dinggou->Edit6->setText(QStringLiteral("4999"));
            dinggou->Edit13->setText(QStringLiteral("300"));
        };
        c.act = [dinggou] { dinggou->BitBtn2->click(); };
        c.window = dinggouWindow;
        c.replayTrace = true;
        // The success message is the proof of the save; an error box shown instead is already
        // recorded as a failure by the harness.
        c.check = [] { return expectMessage(QStringLiteral("订购资料录入成功！")); };
        c.note = [] { return QStringLiteral("1+1+1"); };
        h.measure(c);
    }
    auto* weixiu = openWindow<Tweixiu>();
    {
        Case c;
        c.name = QStringLiteral("Save a repair");
        c.prepare = [weixiu, number] {
            weixiu->Edit6->setText(number);
            QTest::keyClick(weixiu->Edit6, Qt::Key_Return);
            weixiu->Edit8->setText(QStringLiteral("WXBENCH0001"));
            weixiu->Edit5->setText(QStringLiteral("120"));
            // Needs at least one item in the list, as topLevelItem(0) gives null for an empty one.
            weixiu->ListView1->topLevelItem(0)->setCheckState(0, Qt::Checked);
        };
        c.act = [weixiu] { weixiu->BitBtn2->click(); };
        c.window = [weixiu]() -> QWidget* { return weixiu; };
        c.replayTrace = true;
        c.check = [] { return expectMessage(QStringLiteral("维修资料录入成功！")); };
        c.note = [] { return QStringLiteral("1+1+1"); };
        h.measure(c);
    }

    // The counter: a machine taken in, the workshop's list of machines in, a ticket found by its
    // number as a scanner types it.
    auto* jiexiu = openWindow<Tjiexiu>();
    {
        Case c;
        c.name = QStringLiteral("Intake: save a ticket");
        c.prepare = [jiexiu, number] {
            jiexiu->EditCustomer->setText(number);
            QTest::keyClick(jiexiu->EditCustomer, Qt::Key_Return);
            jiexiu->EditModel->setText(QStringLiteral("星辰笔记本 N14"));
            jiexiu->EditSerial->setText(QStringLiteral("JXBENCH0001"));
            jiexiu->EditFault->setText(QStringLiteral("开机无显示"));
        };
        c.act = [jiexiu] { jiexiu->BtnSave->click(); };
        c.window = [jiexiu]() -> QWidget* { return jiexiu; };
        c.replayTrace = true;
        c.check = [] {
            // Compares only the beginning, because the message goes on with the number of the new
            // ticket, which differs from run to run.
            return lastMessage().startsWith(QStringLiteral("接修登记成功！接修单号为"))
                       ? QString()
                       : QStringLiteral("saw “%1”").arg(lastMessage());
        };
        c.note = [] { return QStringLiteral("1+1"); };
        h.measure(c);
    }
    auto* zaixiu = openWindow<Tzaixiu>();
    {
        Case c;
        c.name = QStringLiteral("Workshop list (在修机器): every machine in");
        c.act = [zaixiu] { zaixiu->BtnRefresh->click(); };
        c.views = [zaixiu] { return QList<QTableView*>{zaixiu->GridTickets->view()}; };
        c.window = [zaixiu]() -> QWidget* { return zaixiu; };
        // This window keeps its tickets in a query of its own, not in one of the shared ones on
        // DM1.
        c.statements = [zaixiu] { return QList<BoundStatement>{statementOf(zaixiu->tickets())}; };
        c.check = [zaixiu] {
            return zaixiu->tickets()->isEmpty() ? QStringLiteral("no tickets") : QString();
        };
        c.note = [zaixiu] { return count(zaixiu->tickets()); };
        h.measure(c);
    }
    {
        // The oldest machine in: at the end of a list shown newest first.
        const QString oldest =
            DM1->ADOConnection1.scalar(QStringLiteral("select min(单号) from 接修单 where 状态<>'已取机'"))
                .toString();
        Case c;
        c.name = QStringLiteral("Workshop list: a ticket by its number");
        // The number is typed in anew for each run; the Return key in act then starts the search,
        // as a scanner's closing key does.
        c.prepare = [zaixiu, oldest] { zaixiu->EditTicket->setText(oldest); };
        c.act = [zaixiu] { QTest::keyClick(zaixiu->EditTicket, Qt::Key_Return); };
        c.views = [zaixiu] { return QList<QTableView*>{zaixiu->GridTickets->view()}; };
        c.window = [zaixiu]() -> QWidget* { return zaixiu; };
        c.replayTrace = true;
        c.replayRolledBack = true;
        c.check = [zaixiu, oldest] {
            // The ticket must be the query's current row; being somewhere in the list is not
            // enough. The row is tested first so that no value is read without a selection.
            const int row = zaixiu->tickets()->currentRow();
            const int column = zaixiu->tickets()->columnIndex(QStringLiteral("单号"));
            return row >= 0 && zaixiu->tickets()->value(row, column).toString() == oldest
                       ? QString()
                       : QStringLiteral("ticket not selected");
        };
        c.note = [] { return QStringLiteral("1"); };
        h.measure(c);
    }

    // The windows are of different classes, so the element type has to be spelled out as QWidget*.
    for (QWidget* w : std::initializer_list<QWidget*>{dinggou, chaxun, jiaokuan, yiri, huizong, bushou,
                                                      weixiu, jiexiu, zaixiu})
        delete w;
}

// Measures the lists that hold whole tables. In the first group opening the window is the action
// itself, so each run builds a new window and deletes it again; the later groups reuse one open
// window and time a click or a scroll in it.
void measureAllRecords(Harness& h) {
    // Opening a window that lists a whole table: construct, show, list, paint.
    struct Opening {
        QString name;
        // Functions rather than pointers, because neither the window nor its grid exists until the
        // timed action has made them.
        std::function<QWidget*()> make;
        std::function<DBGrid*(QWidget*)> grid;
        Query* query;
    };
    // In each entry the cast must name the class that `make` builds, and the query must be the one
    // that window fills.
    const QList<Opening> openings = {
        {QStringLiteral("Customer list opens (every customer)"), [] { return new Tkehu; },
         [](QWidget* w) { return static_cast<Tkehu*>(w)->DBGridEh1; }, DM1->ADOQuery3},
        {QStringLiteral("Sales correction opens (every sale, by name)"), [] { return new Tdingxiugai; },
         [](QWidget* w) { return static_cast<Tdingxiugai*>(w)->DBGridEh1; }, DM1->ADOQuery10},
        {QStringLiteral("Repair correction opens (every repair, by name)"), [] { return new Tweixiugai; },
         [](QWidget* w) { return static_cast<Tweixiugai*>(w)->DBGridEh1; }, DM1->ADOQuery11},
    };
    for (const Opening& o : openings) {
        // A shared slot for the window pointer: act stores the new window in it, and the views,
        // window and cleanup callbacks, each with its own copy of the shared pointer, find it
        // there.
        auto window = std::make_shared<QWidget*>(nullptr);
        Case c;
        c.name = o.name;
        c.target = Target::AllRecords;
        c.act = [o, window] {
            *window = o.make();
            (*window)->show();
        };
        // Called after act, when the slot is filled. Asking for the grid any earlier would
        // dereference null.
        c.views = [o, window] { return QList<QTableView*>{o.grid(*window)->view()}; };
        c.window = [window] { return *window; };
        // The AllRecords target already makes the harness roll this replay back, so
        // replayRolledBack is not needed.
        c.replayTrace = true;
        c.check = [o] { return o.query->isEmpty() ? QStringLiteral("nothing listed") : QString(); };
        c.note = [o] { return count(o.query); };
        // Runs after the replay and outside the clock, so closing is not measured. Resetting the
        // slot leaves no dangling pointer between runs.
        c.cleanup = [window] {
            delete *window;
            *window = nullptr;
        };
        h.measure(c);
    }

    // Moving around the list of every sale.
    auto* sales = openWindow<Tdingxiugai>();
    DBGrid* grid = sales->DBGridEh1;
    {
        Case c;
        c.name = QStringLiteral("Sales correction: scroll to the last sale");
        c.target = Target::None;
        // Back to the top before every run; otherwise only the first would have any distance to
        // scroll.
        c.prepare = [grid] { grid->view()->scrollToTop(); };
        c.act = [grid] { grid->view()->scrollToBottom(); };
        c.views = [grid] { return QList<QTableView*>{grid->view()}; };
        c.window = [sales]() -> QWidget* { return sales; };
        // No replay is asked for, so the raw columns of this row stay empty.
        c.note = [] { return count(DM1->ADOQuery10); };
        h.measure(c);
    }
    {
        const int column = gridColumn(grid, QStringLiteral("价格"));
        Case c;
        c.name = QStringLiteral("Sales correction: sort every sale by 价格");
        c.target = Target::None;
        c.prepare = [grid] { grid->view()->scrollToTop(); };
        c.act = [grid, column] { grid->sortByColumn(column); };
        c.views = [grid] { return QList<QTableView*>{grid->view()}; };
        c.window = [sales]() -> QWidget* { return sales; };
        // The first rows shown must be the cheapest or the dearest of all.
        c.check = [grid, column] {
            // Sorting the same column again may turn the order round from run to run. The
            // direction is therefore read from the grid after each sort, and the first row is
            // compared with the smallest or the largest price accordingly.
            const bool ascending = grid->sortKeys().value(0).second == Qt::AscendingOrder;
            const QVariant extreme =
                DM1->ADOConnection1.scalar(ascending ? QStringLiteral("select min(价格) from dinggou")
                                                     : QStringLiteral("select max(价格) from dinggou"));
            return grid->cellValue(0, column) == extreme ? QString()
                                                         : QStringLiteral("first row is not the extreme");
        };
        c.note = [] { return count(DM1->ADOQuery10); };
        h.measure(c);
    }
    delete sales;

    // The period summary's "全部" buttons: whole tables with exact footers.
    auto* huizong = openWindow<Thuizong>();
    {
        // The button takes no filter from this case, so prepare is left out. The footer is
        // compared with a sum over the statement the grid ended up with.
        Case c;
        c.name = QStringLiteral("Period summary: every sale (全部)");
        c.target = Target::AllRecords;
        c.act = [huizong] { huizong->BitBtn2->click(); };
        c.views = [huizong] { return QList<QTableView*>{huizong->DBGridEh1->view()}; };
        c.window = [huizong]() -> QWidget* { return huizong; };
        c.replayTrace = true;
        c.check = [huizong] { return checkFooterSum(huizong->DBGridEh1, QStringLiteral("价格")); };
        c.note = [] { return count(DM1->ADOQuery15); };
        h.measure(c);
    }
    {
        Case c;
        c.name = QStringLiteral("Period summary: every account entry (全部)");
        c.target = Target::AllRecords;
        // Index 0 takes the payment filter off, whatever an earlier use of the window selected.
        c.prepare = [huizong] { huizong->RadioGroup1->setItemIndex(0); };
        c.act = [huizong] { huizong->BitBtn5->click(); };
        c.views = [huizong] { return QList<QTableView*>{huizong->DBGridEh3->view()}; };
        c.window = [huizong]() -> QWidget* { return huizong; };
        c.replayTrace = true;
        c.check = [huizong] { return checkFooterSum(huizong->DBGridEh3, QStringLiteral("应付金额")); };
        c.note = [] { return count(DM1->ADOQuery17); };
        h.measure(c);
    }
    delete huizong;

    // 显示全部交款记录: every payment in date order with the sum of 金额.
    auto* jiaokuan = openWindow<Tjiaokuanjilu>();
    {
        Case c;
        c.name = QStringLiteral("Payment records: every payment (显示全部交款记录)");
        c.target = Target::AllRecords;
        c.act = [jiaokuan] { jiaokuan->BitBtn3->click(); };
        c.views = [jiaokuan] { return QList<QTableView*>{jiaokuan->DBGridEh1->view()}; };
        c.window = [jiaokuan]() -> QWidget* { return jiaokuan; };
        c.replayTrace = true;
        // The sum query runs again for every run, which lengthens the benchmark but not the
        // measured time.
        c.check = [jiaokuan] { return checkFooterSum(jiaokuan->DBGridEh1, QStringLiteral("金额")); };
        c.note = [] { return count(DM1->ADOQuery9); };
        h.measure(c);
    }
    delete jiaokuan;
}

// Exports the sales summary in each format, then tries a refused export and a print preview, all
// from one window. The files go into `folder`, which must exist and be writable, and an exported
// file is removed once its case is done.
void measureExports(Harness& h, const ShopPicks& p, const QString& folder) {
    auto* huizong = openWindow<Thuizong>();
    // The first day of the period now shown. It begins as a null date, so the first call of show()
    // does run the query.
    auto period = std::make_shared<QDate>();
    // The sales summary from `first` to the last day, opened only when another period is shown.
    auto show = [huizong, p, period](const QDate& first) {
        // Most formats share one period, and prepare calls this before every run, so the large
        // query is repeated only when the period changes. Setting the window's dates anywhere else
        // would leave this record wrong.
        if (*period == first)
            return;
        huizong->DateTimePicker1->setDate(first);
        huizong->DateTimePicker2->setDate(p.lastDay);
        huizong->Edit1->clear();
        huizong->RadioGroup2->setItemIndex(2);
        huizong->BitBtn1->click();
        *period = first;
    };
    struct Kind {
        // The extension names the file and the case, `filter` goes to the file dialog along with
        // the name, and `first` is the start of the exported period.
        QString extension;
        int filter;
        QDate first;
    };
    const QList<Kind> kinds = {
        {QStringLiteral("txt"), 1, p.exportFirst}, {QStringLiteral("csv"), 2, p.exportFirst},
        {QStringLiteral("htm"), 3, p.exportFirst}, {QStringLiteral("rtf"), 4, p.exportFirst},
        {QStringLiteral("xls"), 5, p.xlsFirst},    {QStringLiteral("xlsx"), 6, p.exportFirst}};
    for (const Kind& k : kinds) {
        const QString file = QDir(folder).filePath(QStringLiteral("export.") + k.extension);
        // Has to come before the name is built, which contains the number of rows the query now
        // holds.
        show(k.first);
        Case c;
        c.name = QStringLiteral("Export %1 sales as %2").arg(count(DM1->ADOQuery15), k.extension);
        c.target = Target::Export;
        // Three counted runs after the warm-up, so the file is written four times.
        c.runs = 3;
        c.prepare = [show, k, file] {
            show(k.first);
            // Removes the file of the run before, so that the check cannot pass on an old one.
            QFile::remove(file);
            // Queues the answer for the file dialog before each run, since every export asks for a
            // file name again.
            Dialogs::pushFileName(file, k.filter);
        };
        c.act = [huizong] { huizong->DBGridEh1DblClick(); };
        c.check = [file] {
            // The success message and a file with content are both required; a message that
            // differs is reported first.
            const QString message = expectMessage(QStringLiteral("倒出数据成功！"));
            return !message.isEmpty() ? message
                                      : (QFileInfo(file).size() > 0 ? QString() : QStringLiteral("no file"));
        };
        c.note = [file] {
            // Bytes to megabytes with one decimal: 5,242,880 gives 5.0.
            return QStringLiteral("%1 (%2 MB)")
                .arg(count(DM1->ADOQuery15))
                .arg(QFileInfo(file).size() / 1048576.0, 0, 'f', 1);
        };
        h.measure(c);
        // Deleted only after measure(), because the note reads its size at the end.
        QFile::remove(file);
    }
    {
        // A sheet holds 65 536 lines: a larger export is refused at once instead of written broken.
        const QString file = QDir(folder).filePath(QStringLiteral("refused.xls"));
        // The refusal depends on this period holding more sales than a sheet has lines, so the
        // shop must be large enough.
        show(p.exportFirst);
        Case c;
        c.name = QStringLiteral("Export %1 sales as xls: refused").arg(count(DM1->ADOQuery15));
        c.target = Target::None;
        c.runs = 3;
        // The refusal is shown as a box, which the harness would otherwise record as a failure.
        c.errorExpected = true;
        c.prepare = [show, p, file] {
            show(p.exportFirst);
            Dialogs::pushFileName(file, 5);
        };
        c.act = [huizong] { huizong->DBGridEh1DblClick(); };
        c.check = [file] {
            // Looks for the file first: a refusal that still left a file behind has to fail. The
            // message is compared by its beginning only.
            if (QFileInfo::exists(file))
                return QStringLiteral("a file was written");
            return lastMessage().startsWith(QStringLiteral("XLS文件最多只能保存"))
                       ? QString()
                       : QStringLiteral("no refusal shown");
        };
        c.note = [] { return count(DM1->ADOQuery15); };
        h.measure(c);
    }
    {
        // The "打印" menu's sales preview: every page laid out before the window shows.
        show(p.previewFirst);
        // The slot is shared between the callbacks, and the QPointer inside turns null if the
        // preview is destroyed on its own. The delete in cleanup is then harmless.
        auto preview = std::make_shared<QPointer<PrintPreviewWindow>>();
        // Kept apart from the preview because the note is asked for after the last cleanup, when
        // the preview is gone.
        auto pages = std::make_shared<int>(0);
        Case c;
        c.name = QStringLiteral("Print preview of %1 sales").arg(count(DM1->ADOQuery15));
        c.target = Target::None;
        c.runs = 3;
        c.prepare = [show, p] { show(p.previewFirst); };
        c.act = [huizong, preview] { *preview = huizong->PrintDBGridEh1->Preview(huizong); };
        c.check = [preview, pages] {
            *pages = *preview ? (*preview)->previewWidget()->pageCount() : 0;
            return *pages > 0 ? QString() : QStringLiteral("no pages");
        };
        c.note = [pages] {
            return QStringLiteral("%1 rows, %2 pages").arg(count(DM1->ADOQuery15)).arg(*pages);
        };
        c.cleanup = [preview] { delete preview->data(); };
        h.measure(c);
    }
    delete huizong;
}

// Opens the large lists one after another and keeps them all open, so what they hold adds up
// towards the end. After each step stepDone gets a label made of the window's and the grid's
// object names, which lets the caller take a reading there; it may be empty.
void browseAllRecords(const std::function<void(const QString&)>& stepDone) {
    // Scroll through a list from top to bottom in 50 steps, painting as the view would.
    auto browse = [](QWidget* window, QTableView* view) {
        QScrollBar* bar = view->verticalScrollBar();
        for (int step = 0; step <= 50; ++step) {
            // Multiplied before dividing, so that small lists still move: a maximum of 1000 gives
            // 60 at step 3. Step 50 lands exactly on the maximum, which makes 51 positions with
            // the start.
            bar->setValue(bar->maximum() * step / 50);
            readVisibleCells(view);
            // Paints at steps 0, 10, 20, 30, 40 and 50, six times in all, while the cells are read
            // at every step.
            if (step % 10 == 0)
                window->grab();
        }
    };
    // Browsed, sorted once by `field` as a click on its title does, browsed again.
    auto step = [&stepDone](const QString& name) {
        if (stepDone)
            stepDone(name);
    };
    auto browseSorted = [&browse, &step](QWidget* window, DBGrid* grid, const QString& field) {
        const QString list = window->objectName() + QLatin1Char('.') + grid->objectName();
        browse(window, grid->view());
        step(list + QStringLiteral(" browsed"));
        // Sorts by the first column if the grid does not have the field, as -1 is no valid column.
        grid->sortByColumn(std::max(0, gridColumn(grid, field)));
        step(list + QStringLiteral(" sorted by ") + field);
        browse(window, grid->view());
        step(list + QStringLiteral(" browsed again"));
    };
    auto* customers = openWindow<Tkehu>();
    browseSorted(customers, customers->DBGridEh1, QStringLiteral("客户名称"));
    auto* sales = openWindow<Tdingxiugai>();
    browseSorted(sales, sales->DBGridEh1, QStringLiteral("价格"));
    auto* repairs = openWindow<Tweixiugai>();
    browseSorted(repairs, repairs->DBGridEh1, QStringLiteral("维修费"));
    auto* huizong = openWindow<Thuizong>();
    huizong->BitBtn2->click();
    browseSorted(huizong, huizong->DBGridEh1, QStringLiteral("价格"));
    // Takes the payment filter off so that the next button lists every account entry. Both lists
    // are browsed in the same window, one grid after the other.
    huizong->RadioGroup1->setItemIndex(0);
    huizong->BitBtn5->click();
    browseSorted(huizong, huizong->DBGridEh3, QStringLiteral("应付金额"));
    auto* jiaokuan = openWindow<Tjiaokuanjilu>();
    jiaokuan->BitBtn3->click();
    browseSorted(jiaokuan, jiaokuan->DBGridEh1, QStringLiteral("金额"));
    // The arrears list has no sorting of its own.
    auto* bushou = openWindow<Tbushou>();
    bushou->BitBtn2->click();
    // The view is passed directly, as this list is a table view itself and not a DBGrid.
    browse(bushou, bushou->ListView1);
    step(bushou->objectName() + QStringLiteral(" browsed"));
    // Hides the windows without deleting them, so they and their lists are still in memory when
    // the function returns.
    for (QWidget* w : std::initializer_list<QWidget*>{customers, sales, repairs, huizong, jiaokuan, bushou})
        w->hide();
}

} // namespace sd::bench
