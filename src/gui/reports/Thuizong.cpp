/*
 * Summarises sales, repairs and account entries, with one filter panel for each and a shared
 * result area that shows one grid at a time. A panel's query button puts its dates in order,
 * builds a statement from dates, address and radio choices, and passes it to showSummary; its
 * show-all button leaves dates, address and invoice choice aside. showSummary opens the DM1 query
 * belonging to the table and switches grid and caption only if that worked. The same table
 * therefore has to be named both in building the statement and in showing it.
 */
#include "gui/reports/Thuizong.h"

#include "core/data/DM1.h"
#include "core/reports/ReportQueries.h"
#include "gui/reports/ExportGridToFile.h"
#include "gui/ui/ChildWindow.h"
#include "gui/ui/DBGrid.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace sd {

// Set by the constructor and null again once that window is destroyed, so test it before use.
Thuizong* huizong = nullptr;

namespace {
// Shared by the invoice groups of all three panels. The position is what counts:
// invoiceFilterFromIndex receives the index, and FormShow relies on 显示全部 being index 2.
const QStringList kInvoiceItems = {QStringLiteral("发票已开"), QStringLiteral("发票未开"),
                                   QStringLiteral("显示全部")};

// Used for the starting state and after each query, so the caption always follows the table shown.
QString captionOf(RecordTable table) {
    switch (table) {
    case RecordTable::Sales:
        return QStringLiteral("销售情况汇总---双击表格倒出到EXCEL");
    case RecordTable::Repairs:
        return QStringLiteral("维修情况汇总---双击表格倒出到EXCEL");
    case RecordTable::Accounts:
        return QStringLiteral("帐款情况汇总---双击表格倒出到EXCEL");
    }
    // Reached only by a value outside the three cases. With no default label, compilers can warn
    // when a new table is added to the enum but not here.
    return {};
}
} // namespace

// Builds the three panels with two local helpers, then the grids, then the layout. The helpers
// write the new widgets into the members passed by reference, so each member is valid as soon as
// its helper call returns.
Thuizong::Thuizong(QWidget* parent)
    : RecordSummaryWindow(QStringLiteral("huizong"), QStringLiteral("销售、维修及帐款情况汇总"),
                          QSize(1020, 605), QPoint(0, 0), parent) {
    huizong = this;
    using F = GridColumn::Footer;

    // One filter panel: period and address part.
    auto panel = [this](const QString& name, const QString& caption, QDateEdit*& from,
                        const QString& fromName, QDateEdit*& to, const QString& toName, QLineEdit*& address,
                        const QString& addressName) {
        // The box is the parent of all controls in the panel, so it has to exist before them.
        auto* box = new QGroupBox(caption, this);
        box->setObjectName(name);
        from = makeReportDatePicker(fromName, box);
        to = makeReportDatePicker(toName, box);
        address = makeReportEdit(addressName, box);
        auto* grid = new QGridLayout(box);
        grid->addWidget(new QLabel(QStringLiteral("日期从"), box), 0, 0);
        grid->addWidget(from, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("到"), box), 1, 0);
        grid->addWidget(to, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("模糊\n地址"), box), 2, 0);
        grid->addWidget(address, 2, 1);
        // The grid layout is returned along with the box because callers go on filling it: rows 0
        // to 2 are taken here, row 3 is left for the invoice choice and row 4 for the buttons.
        return std::pair{box, grid};
    };

    // The panel's "查询" and "显示全部" side by side under its filters.
    auto buttons = [](QGroupBox* box, QGridLayout* grid, QPushButton*& query, const QString& queryName,
                      QPushButton*& all, const QString& allName, int columns) {
        query = makeReportButton(queryName, QStringLiteral("查询"), box);
        all = makeReportButton(allName, QStringLiteral("显示全部"), box);
        auto* row = new QHBoxLayout;
        row->addWidget(query);
        row->addWidget(all);
        // The column count makes the button row span the whole panel: 2 for sales and repairs, 3
        // for accounts, whose payment choice takes an extra column.
        grid->addLayout(row, 4, 0, 1, columns);
    };

    auto [sales, salesGrid] = panel(QStringLiteral("GroupBox1"), QStringLiteral("销售情况汇总"),
                                    DateTimePicker1, QStringLiteral("DateTimePicker1"), DateTimePicker2,
                                    QStringLiteral("DateTimePicker2"), Edit1, QStringLiteral("Edit1"));
    GroupBox1 = sales;
    RadioGroup2 = new ReportRadioGroup(QStringLiteral("RadioGroup2"), QString(), kInvoiceItems, 3, GroupBox1);
    salesGrid->addWidget(RadioGroup2, 3, 0, 1, 2);
    buttons(GroupBox1, salesGrid, BitBtn1, QStringLiteral("BitBtn1"), BitBtn2, QStringLiteral("BitBtn2"), 2);

    auto [repairs, repairsGrid] = panel(QStringLiteral("GroupBox2"), QStringLiteral("维修情况汇总"),
                                        DateTimePicker3, QStringLiteral("DateTimePicker3"), DateTimePicker4,
                                        QStringLiteral("DateTimePicker4"), Edit2, QStringLiteral("Edit2"));
    GroupBox2 = repairs;
    RadioGroup4 = new ReportRadioGroup(QStringLiteral("RadioGroup4"), QString(), kInvoiceItems, 3, GroupBox2);
    repairsGrid->addWidget(RadioGroup4, 3, 0, 1, 2);
    // The button numbers run the other way from the sales panel: here BitBtn4 queries and BitBtn3
    // shows all, and likewise BitBtn6 and BitBtn5 for accounts. Check the argument order before
    // rewiring a slot.
    buttons(GroupBox2, repairsGrid, BitBtn4, QStringLiteral("BitBtn4"), BitBtn3, QStringLiteral("BitBtn3"),
            2);

    auto [accounts, accountsGrid] = panel(QStringLiteral("GroupBox3"), QStringLiteral("帐款情况汇总"),
                                          DateTimePicker5, QStringLiteral("DateTimePicker5"), DateTimePicker6,
                                          QStringLiteral("DateTimePicker6"), Edit3, QStringLiteral("Edit3"));
    GroupBox3 = accounts;
    // Here 显示全部 comes first, so no restriction is index 0, while in the invoice groups it is index
    // 2. FormShow depends on both.
    RadioGroup1 = new ReportRadioGroup(
        QStringLiteral("RadioGroup1"), QStringLiteral("付款情况"),
        {QStringLiteral("显示全部"), QStringLiteral("已付款"), QStringLiteral("未付款")}, 1, GroupBox3);
    RadioGroup3 = new ReportRadioGroup(QStringLiteral("RadioGroup3"), QString(), kInvoiceItems, 3, GroupBox3);
    // The payment choice stands in column 2 beside the three filter rows, and the invoice choice
    // runs below across all three columns.
    accountsGrid->addWidget(RadioGroup1, 0, 2, 3, 1);
    accountsGrid->addWidget(RadioGroup3, 3, 0, 1, 3);
    buttons(GroupBox3, accountsGrid, BitBtn6, QStringLiteral("BitBtn6"), BitBtn5, QStringLiteral("BitBtn5"),
            3);

    BitBtn7 = makeReportButton(QStringLiteral("BitBtn7"), QStringLiteral("退出"), this);
    // The entries are in the order sales, repairs, accounts, the same as the titles given to
    // attachOutputs below. Keep the two lists in step.
    buildPrintMenu(this, {QStringLiteral("打印销售情况汇总"), QStringLiteral("打印维修情况汇总"),
                          QStringLiteral("打印帐款情况汇总")});

    GroupBox4 = new QGroupBox(this);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    // Sales. Text footers label the figure in the next column: 合计次数 the count under 电话, 合计金额 the
    // sum under 价格. A column put between them would part a label from its figure.
    DBGridEh1 = makeRecordGrid(
        QStringLiteral("DBGridEh1"), DM1->DataSource15,
        {reportColumn(QStringLiteral("客户编号"), 60),
         reportColumn(QStringLiteral("客户名称"), 120, F::Text, QStringLiteral("合计次数")),
         reportColumn(QStringLiteral("电话"), 90, F::Count), reportColumn(QStringLiteral("手机"), 100),
         reportColumn(QStringLiteral("地址"), 130), reportColumn(QStringLiteral("订购型号"), 120),
         reportColumn(QStringLiteral("主机序列号"), 110, F::Text, QStringLiteral("合计金额")),
         reportColumn(QStringLiteral("价格"), 90, F::Sum), reportColumn(QStringLiteral("日期"), 100),
         reportColumn(QStringLiteral("备注"), 120), reportColumn(QStringLiteral("经手人"), 60),
         reportColumn(QStringLiteral("客服人员"), 70), reportColumn(QStringLiteral("发票号码"), 100),
         reportColumn(QStringLiteral("利润"), 90, F::Sum)},
        true, GroupBox4);
    // Repairs, on data source 16. The fee stands right after 维修项目 so that the label 维修费合计 sits
    // beside its sum.
    DBGridEh2 = makeRecordGrid(
        QStringLiteral("DBGridEh2"), DM1->DataSource16,
        {reportColumn(QStringLiteral("客户编号"), 60),
         reportColumn(QStringLiteral("客户名称"), 120, F::Text, QStringLiteral("合计次数")),
         reportColumn(QStringLiteral("电话"), 90, F::Count), reportColumn(QStringLiteral("手机"), 100),
         reportColumn(QStringLiteral("地址"), 130),
         reportColumn(QStringLiteral("维修项目"), 80, F::Text, QStringLiteral("维修费合计")),
         reportColumn(QStringLiteral("维修费"), 90, F::Sum), reportColumn(QStringLiteral("主机序列号"), 110),
         reportColumn(QStringLiteral("备注"), 120), reportColumn(QStringLiteral("日期"), 100),
         reportColumn(QStringLiteral("经手人"), 60), reportColumn(QStringLiteral("发票号码"), 100),
         reportColumn(QStringLiteral("利润"), 90, F::Sum)},
        true, GroupBox4);
    // Account entries. The amount footer adds every listed row, paid or not: 100 unpaid and 200
    // paid give 300. To see only what is owed, the payment choice has to narrow the rows first.
    DBGridEh3 = makeRecordGrid(
        QStringLiteral("DBGridEh3"), DM1->DataSource17,
        {reportColumn(QStringLiteral("客户编号"), 60),
         reportColumn(QStringLiteral("客户名称"), 120, F::Text, QStringLiteral("合计笔数")),
         reportColumn(QStringLiteral("电话"), 90, F::Count), reportColumn(QStringLiteral("手机"), 100),
         reportColumn(QStringLiteral("地址"), 130),
         reportColumn(QStringLiteral("主机序列号"), 110, F::Text, QStringLiteral("金额合计")),
         reportColumn(QStringLiteral("应付金额"), 90, F::Sum), reportColumn(QStringLiteral("付款情况"), 70),
         reportColumn(QStringLiteral("日期"), 100), reportColumn(QStringLiteral("备注"), 120),
         reportColumn(QStringLiteral("经手人"), 60), reportColumn(QStringLiteral("发票号码"), 100)},
        true, GroupBox4);
    // All three grids share one layout. Hidden widgets take no space in it, so the single visible
    // grid fills the box.
    auto* results = new QVBoxLayout(GroupBox4);
    results->setContentsMargins(2, 2, 2, 2);
    results->addWidget(DBGridEh1);
    results->addWidget(DBGridEh2);
    results->addWidget(DBGridEh3);

    auto* panels = new QHBoxLayout;
    panels->addWidget(GroupBox1, 1);
    panels->addWidget(GroupBox2, 1);
    panels->addWidget(GroupBox3, 1);
    auto* commands = new QVBoxLayout;
    commands->addWidget(RzMenuButton1);
    commands->addWidget(BitBtn7);
    commands->addStretch(1);
    panels->addLayout(commands);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panels);
    layout->addWidget(GroupBox4, 1);

    attachOutputs(
        {QStringLiteral("销售情况汇总"), QStringLiteral("维修情况汇总"), QStringLiteral("帐款情况汇总")});

    connect(BitBtn1, &QPushButton::clicked, this, &Thuizong::BitBtn1Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Thuizong::BitBtn4Click);
    connect(BitBtn6, &QPushButton::clicked, this, &Thuizong::BitBtn6Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Thuizong::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Thuizong::BitBtn3Click);
    connect(BitBtn5, &QPushButton::clicked, this, &Thuizong::BitBtn5Click);
    connect(BitBtn7, &QPushButton::clicked, this, &Thuizong::BitBtn7Click);
}

Thuizong::~Thuizong() {
    // A window built later may have taken over the pointer, and then it must not be cleared.
    if (huizong == this)
        huizong = nullptr;
}

// Restores the starting state: today in all date boxes, no address, nothing filtered, and an empty
// sales grid.
void Thuizong::FormShow() {
    // Taken once, so that the six date boxes agree even if midnight passes during the loop.
    const QDate today = QDate::currentDate();
    for (QDateEdit* picker : {DateTimePicker1, DateTimePicker2, DateTimePicker3, DateTimePicker4,
                              DateTimePicker5, DateTimePicker6})
        picker->setDate(today);
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    RadioGroup1->setItemIndex(0);
    RadioGroup2->setItemIndex(2);
    RadioGroup3->setItemIndex(2);
    RadioGroup4->setItemIndex(2);
    // Visibility and caption must name the same table, as they do in showSummary; here both stand
    // for sales.
    DBGridEh1->show();
    DBGridEh2->hide();
    DBGridEh3->hide();
    GroupBox4->setTitle(captionOf(RecordTable::Sales));
    // The queries belong to DM1 and can still hold an earlier result, so they are closed to start
    // with empty grids.
    DM1->ADOQuery15->close();
    DM1->ADOQuery16->close();
    DM1->ADOQuery17->close();
}

// Returns the dates of a panel in ascending order and corrects the date boxes when they had to be
// exchanged. From 31 May to 1 May gives 1 May to 31 May, and the boxes then show the period that
// was really used.
std::pair<QDate, QDate> Thuizong::period(QDateEdit* from, QDateEdit* to) {
    QDate first = from->date();
    QDate last = to->date();
    if (orderPeriod(first, last)) {
        from->setDate(first);
        to->setDate(last);
    }
    return {first, last};
}

// All six query and show-all buttons end here. The statement must have been built for the same
// table, since the table alone decides which query, grid and caption are used.
void Thuizong::showSummary(RecordTable table, const TableQuery& records) {
    // Accounts is the remaining case, so a further table would also end up on ADOQuery17 unless it
    // gets its own branch.
    Query* query = table == RecordTable::Sales     ? DM1->ADOQuery15
                   : table == RecordTable::Repairs ? DM1->ADOQuery16
                                                   : DM1->ADOQuery17;
    QString error;
    // Opened before anything visible changes: on failure the error is shown, and the former grid
    // and caption stay.
    if (!openReport(query, records, &error)) {
        Dialogs::standardError(this, error);
        return;
    }
    DBGridEh1->setVisible(table == RecordTable::Sales);
    DBGridEh2->setVisible(table == RecordTable::Repairs);
    DBGridEh3->setVisible(table == RecordTable::Accounts);
    GroupBox4->setTitle(captionOf(table));
}

// The period is fetched first because period may rewrite the date boxes; the statement uses the
// ordered dates it returns. The backend of the connection is passed along to periodSummary for
// building the statement.
void Thuizong::BitBtn1Click() {
    auto [first, last] = period(DateTimePicker1, DateTimePicker2);
    showSummary(RecordTable::Sales,
                periodSummary(DM1->ADOConnection1.backend(), RecordTable::Sales, first, last, Edit1->text(),
                              invoiceFilterFromIndex(RadioGroup2->itemIndex())));
}

void Thuizong::BitBtn4Click() {
    auto [first, last] = period(DateTimePicker3, DateTimePicker4);
    showSummary(RecordTable::Repairs,
                periodSummary(DM1->ADOConnection1.backend(), RecordTable::Repairs, first, last, Edit2->text(),
                              invoiceFilterFromIndex(RadioGroup4->itemIndex())));
}

// Accounts alone have a second restriction, the payment choice, which narrows the rows together
// with period, address and invoice choice.
void Thuizong::BitBtn6Click() {
    auto [first, last] = period(DateTimePicker5, DateTimePicker6);
    showSummary(RecordTable::Accounts,
                periodSummary(DM1->ADOConnection1.backend(), RecordTable::Accounts, first, last,
                              Edit3->text(), invoiceFilterFromIndex(RadioGroup3->itemIndex()),
                              paymentFilterFromIndex(RadioGroup1->itemIndex())));
}

// Leaves the panel's dates, address and invoice choice unread and unchanged, so after this the
// panel does not describe the rows shown.
void Thuizong::BitBtn2Click() {
    showSummary(RecordTable::Sales, unfilteredSummary(RecordTable::Sales));
}

void Thuizong::BitBtn3Click() {
    showSummary(RecordTable::Repairs, unfilteredSummary(RecordTable::Repairs));
}

// Unlike the other two show-all buttons, this one still honours the payment choice: with 未付款
// selected it asks for unpaid entries with no limit on the date.
void Thuizong::BitBtn5Click() {
    showSummary(RecordTable::Accounts,
                unfilteredSummary(RecordTable::Accounts, paymentFilterFromIndex(RadioGroup1->itemIndex())));
}

void Thuizong::BitBtn7Click() {
    closeChildWindow(this);
}

} // namespace sd
