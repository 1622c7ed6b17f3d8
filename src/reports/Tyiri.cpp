/*
 * Shows the sales, repairs and account entries of one day in three grids, each of which can be
 * exported or previewed for printing. The query button reads the day once and opens DM1's
 * ADOQuery12, 13 and 14 in that order with statements from dayRecords. Sales, repairs, accounts is
 * the order everywhere: in the print menu, the grids, the titles and the print objects, which are
 * matched by position. The queries belong to DM1 and outlive the window, so FormShow closes them
 * before a new use.
 */
#include "reports/Tyiri.h"

#include "data/DM1.h"
#include "reports/ExportGridToFile.h"
#include "reports/RecordGridOutputs.h"
#include "reports/ReportQueries.h"
#include "ui/ChildWindow.h"
#include "ui/DBGrid.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace sd {

// Refers to the window built last; null again after that window is destroyed.
Tyiri* yiri = nullptr;

Tyiri::Tyiri(QWidget* parent)
    : ReportWindow(QStringLiteral("yiri"), QStringLiteral("一日销售、维修情况一览"), QSize(1018, 604),
                   QPoint(0, 0), parent),
      SaveDialog2(makeExportSaveDialog()) {
    yiri = this;
    using F = GridColumn::Footer;

    GroupBox4 = new QGroupBox(QStringLiteral("查询条件"), this);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    Label1 = new QLabel(QStringLiteral("日期"), GroupBox4);
    Label1->setObjectName(QStringLiteral("Label1"));
    DateTimePicker1 = new QDateEdit(GroupBox4);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    // Affects only what the user sees. The text bound to the query is formatted separately in
    // dayRecords.
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    BitBtn1 = makeReportButton(QStringLiteral("BitBtn1"), QStringLiteral("查询"), GroupBox4);
    BitBtn2 = makeReportButton(QStringLiteral("BitBtn2"), QStringLiteral("退出"), GroupBox4);
    // The position in this list decides the meaning of N1, N2 and N3 below, so a new entry belongs
    // at the end, or the three assignments must move with it.
    const PrintMenu print =
        makePrintMenu(this, GroupBox4,
                      {QStringLiteral("打印一日销售情况汇总"), QStringLiteral("打印一日维修情况汇总"),
                       QStringLiteral("打印一日帐款情况汇总")});
    PopupMenu1 = print.menu;
    N1 = print.items[0];
    N2 = print.items[1];
    N3 = print.items[2];
    RzMenuButton1 = print.button;
    auto* query = new QHBoxLayout(GroupBox4);
    query->addWidget(Label1);
    query->addWidget(DateTimePicker1);
    query->addWidget(BitBtn1);
    query->addWidget(RzMenuButton1);
    query->addStretch(1);
    query->addWidget(BitBtn2);

    // Sales grid. Two columns show a title that differs from their field: 身份证号 appears as 联系人 and
    // 出生年 as 单位税号. The field names must stay as they are in the table, and only the titles may be
    // reworded. The footer counts rows under 电话 and sums 价格 and 利润.
    DBGridEh1 = makeRecordGrid(
        QStringLiteral("DBGridEh1"), DM1->DataSource12,
        {reportColumn(QStringLiteral("客户编号"), 60),
         reportColumn(QStringLiteral("客户名称"), 120, F::Text, QStringLiteral("合计次数")),
         reportColumn(QStringLiteral("身份证号"), 70, F::None, {}, QStringLiteral("联系人")),
         reportColumn(QStringLiteral("电话"), 90, F::Count), reportColumn(QStringLiteral("手机"), 100),
         reportColumn(QStringLiteral("地址"), 150),
         reportColumn(QStringLiteral("出生年"), 110, F::None, {}, QStringLiteral("单位税号")),
         reportColumn(QStringLiteral("订购型号"), 120),
         reportColumn(QStringLiteral("主机序列号"), 110, F::Text, QStringLiteral("合计金额")),
         reportColumn(QStringLiteral("价格"), 90, F::Sum), reportColumn(QStringLiteral("日期"), 100),
         reportColumn(QStringLiteral("备注"), 120), reportColumn(QStringLiteral("经手人"), 60),
         reportColumn(QStringLiteral("利润"), 90, F::Sum)},
        false, this);
    // Repairs grid, with the same two retitled fields. The text 维修费合计 labels the sum in the column
    // to its right, so 维修项目 and 维修费 have to stay neighbours.
    DBGridEh2 = makeRecordGrid(
        QStringLiteral("DBGridEh2"), DM1->DataSource13,
        {reportColumn(QStringLiteral("客户编号"), 60),
         reportColumn(QStringLiteral("客户名称"), 120, F::Text, QStringLiteral("合计次数")),
         reportColumn(QStringLiteral("身份证号"), 70, F::None, {}, QStringLiteral("联系人")),
         reportColumn(QStringLiteral("电话"), 90, F::Count), reportColumn(QStringLiteral("手机"), 100),
         reportColumn(QStringLiteral("地址"), 150),
         reportColumn(QStringLiteral("出生年"), 110, F::None, {}, QStringLiteral("单位税号")),
         reportColumn(QStringLiteral("维修项目"), 80, F::Text, QStringLiteral("维修费合计")),
         reportColumn(QStringLiteral("维修费"), 90, F::Sum), reportColumn(QStringLiteral("主机序列号"), 110),
         reportColumn(QStringLiteral("备注"), 120), reportColumn(QStringLiteral("日期"), 100),
         reportColumn(QStringLiteral("经手人"), 60), reportColumn(QStringLiteral("利润"), 90, F::Sum)},
        false, this);
    // Accounts grid. It sums 应付金额 over all rows of the day, whatever their 付款情况, so paid and
    // unpaid amounts go into one total.
    DBGridEh3 = makeRecordGrid(
        QStringLiteral("DBGridEh3"), DM1->DataSource14,
        {reportColumn(QStringLiteral("客户编号"), 60),
         reportColumn(QStringLiteral("客户名称"), 120, F::Text, QStringLiteral("合计笔数")),
         reportColumn(QStringLiteral("电话"), 90, F::Count), reportColumn(QStringLiteral("手机"), 100),
         reportColumn(QStringLiteral("地址"), 150),
         reportColumn(QStringLiteral("主机序列号"), 110, F::Text, QStringLiteral("金额合计")),
         reportColumn(QStringLiteral("应付金额"), 90, F::Sum), reportColumn(QStringLiteral("付款情况"), 70),
         reportColumn(QStringLiteral("日期"), 100), reportColumn(QStringLiteral("备注"), 120),
         reportColumn(QStringLiteral("经手人"), 60)},
        false, this);
    // The caption tells the user that a double click exports the grid; the DblClick slots
    // connected below have to keep that promise.
    GroupBox1 = wrapGrid(QStringLiteral("GroupBox1"), QStringLiteral("销售情况----双击表格倒出到EXCEL"),
                         DBGridEh1, this);
    GroupBox2 = wrapGrid(QStringLiteral("GroupBox2"), QStringLiteral("维修情况----双击表格倒出到EXCEL"),
                         DBGridEh2, this);
    GroupBox3 = wrapGrid(QStringLiteral("GroupBox3"), QStringLiteral("帐款情况----双击表格倒出到EXCEL"),
                         DBGridEh3, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox4);
    // Equal stretch factors share the height evenly between the three grids, while the query row
    // keeps its own size.
    layout->addWidget(GroupBox1, 1);
    layout->addWidget(GroupBox2, 1);
    layout->addWidget(GroupBox3, 1);

    // Built after the grids because it receives their pointers, along with the address of the
    // member SaveDialog2. Titles and grids match by position, and print(0) to print(2) follow the
    // same order.
    m_outputs = new RecordGridOutputs(this, &SaveDialog2, {DBGridEh1, DBGridEh2, DBGridEh3},
                                      {QStringLiteral("一日销售情况汇总"), QStringLiteral("一日维修情况汇总"),
                                       QStringLiteral("一日帐款情况汇总")});
    PrintDBGridEh1 = m_outputs->print(0);
    PrintDBGridEh2 = m_outputs->print(1);
    PrintDBGridEh3 = m_outputs->print(2);

    connect(BitBtn1, &QPushButton::clicked, this, &Tyiri::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tyiri::BitBtn2Click);
    connect(N1, &QAction::triggered, this, &Tyiri::N1Click);
    connect(N2, &QAction::triggered, this, &Tyiri::N2Click);
    connect(N3, &QAction::triggered, this, &Tyiri::N3Click);
    connect(DBGridEh1, &DBGrid::doubleClicked, this, &Tyiri::DBGridEh1DblClick);
    connect(DBGridEh2, &DBGrid::doubleClicked, this, &Tyiri::DBGridEh2DblClick);
    connect(DBGridEh3, &DBGrid::doubleClicked, this, &Tyiri::DBGridEh3DblClick);
}

Tyiri::~Tyiri() {
    // Leaves the pointer alone when another window has taken it over in the meantime.
    if (yiri == this)
        yiri = nullptr;
}

// Each real showing starts with today's date and empty grids; otherwise rows of a day queried
// earlier would stand under the new date. Restoring from minimized does not come here, so the
// chosen day and its rows survive that.
void Tyiri::FormShow() {
    DateTimePicker1->setDate(QDate::currentDate());
    DM1->ADOQuery12->close();
    DM1->ADOQuery13->close();
    DM1->ADOQuery14->close();
}

void Tyiri::BitBtn1Click() {
    const QDate day = DateTimePicker1->date();
    // Pairs each query with the table it loads. The order has to follow the data sources of the
    // grids, or repairs would appear under the sales columns.
    const std::pair<Query*, RecordTable> loads[] = {{DM1->ADOQuery12, RecordTable::Sales},
                                                    {DM1->ADOQuery13, RecordTable::Repairs},
                                                    {DM1->ADOQuery14, RecordTable::Accounts}};
    // Stops at the first failure, which is shown. Queries opened before it keep the new day, and
    // later ones are not touched: if repairs fail, sales already show the new day while accounts
    // still hold what they had.
    for (const auto& [query, table] : loads) {
        QString error;
        if (!openReport(query, dayRecords(table, day), &error)) {
            Dialogs::standardError(this, error);
            return;
        }
    }
}

// The grid itself tells m_outputs what to export, so it must be one of the three given to its
// constructor. The two slots below do the same for repairs and accounts.
void Tyiri::DBGridEh1DblClick() {
    m_outputs->exportGrid(DBGridEh1);
}
void Tyiri::DBGridEh2DblClick() {
    m_outputs->exportGrid(DBGridEh2);
}
void Tyiri::DBGridEh3DblClick() {
    m_outputs->exportGrid(DBGridEh3);
}
// The menu slots use the same grid pointers as the exports, so a preview and an export of one
// section start from the same grid.
void Tyiri::N1Click() {
    m_outputs->preview(DBGridEh1);
}
void Tyiri::N2Click() {
    m_outputs->preview(DBGridEh2);
}
void Tyiri::N3Click() {
    m_outputs->preview(DBGridEh3);
}

void Tyiri::BitBtn2Click() {
    closeChildWindow(this);
}

} // namespace sd
