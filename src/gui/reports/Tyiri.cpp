/*
 * Shows the sales, repairs and account entries of one chosen day in three grids, with a line of
 * the day's takings below them. The constructor ties each grid to its own data source, and
 * BitBtn1Click opens the matching queries, DM1->ADOQuery12 to 14, for the picked day. The takings
 * come last, from a separate load, and are shown only if everything before them succeeded. Sales,
 * repairs, accounts is the order used throughout: for the grids, the queries, the print menu and
 * the output titles.
 */
#include "gui/reports/Tyiri.h"

#include "core/data/DM1.h"
#include "core/reports/DayTakings.h"
#include "core/reports/ReportQueries.h"
#include "gui/reports/ExportGridToFile.h"
#include "gui/ui/ChildWindow.h"
#include "gui/ui/DBGrid.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace sd {

Tyiri* yiri = nullptr;

Tyiri::Tyiri(QWidget* parent)
    : RecordSummaryWindow(QStringLiteral("yiri"), QStringLiteral("一日销售、维修情况一览"), QSize(1018, 604),
                          QPoint(0, 0), parent) {
    yiri = this;
    using F = GridColumn::Footer;

    GroupBox4 = new QGroupBox(QStringLiteral("查询条件"), this);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    Label1 = new QLabel(QStringLiteral("日期"), GroupBox4);
    Label1->setObjectName(QStringLiteral("Label1"));
    DateTimePicker1 = new QDateEdit(GroupBox4);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    BitBtn1 = makeReportButton(QStringLiteral("BitBtn1"), QStringLiteral("查询"), GroupBox4);
    BitBtn2 = makeReportButton(QStringLiteral("BitBtn2"), QStringLiteral("退出"), GroupBox4);
    // The entries are listed as sales, repairs, accounts; keep them in step with the titles given
    // to attachOutputs below.
    buildPrintMenu(GroupBox4, {QStringLiteral("打印一日销售情况汇总"), QStringLiteral("打印一日维修情况汇总"),
                               QStringLiteral("打印一日帐款情况汇总")});
    auto* query = new QHBoxLayout(GroupBox4);
    query->addWidget(Label1);
    query->addWidget(DateTimePicker1);
    query->addWidget(BitBtn1);
    query->addWidget(RzMenuButton1);
    query->addStretch(1);
    query->addWidget(BitBtn2);

    // Each footer label stands to the left of its figure, though not always right beside it: 合计次数
    // under 客户名称 belongs to the count under 电话, two columns on, while 合计金额 is directly before the
    // sum under 价格. The sum under 利润 has no label.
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
    // Here the fee comes before the serial number, so its label 维修费合计 sits under 维修项目, directly
    // left of the sum under 维修费.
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
    // The account entries have no profit column; their one sum is 应付金额, labelled by 金额合计 under
    // 主机序列号.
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
    GroupBox1 = wrapGrid(QStringLiteral("GroupBox1"), QStringLiteral("销售情况----双击表格倒出到EXCEL"),
                         DBGridEh1, this);
    GroupBox2 = wrapGrid(QStringLiteral("GroupBox2"), QStringLiteral("维修情况----双击表格倒出到EXCEL"),
                         DBGridEh2, this);
    GroupBox3 = wrapGrid(QStringLiteral("GroupBox3"), QStringLiteral("帐款情况----双击表格倒出到EXCEL"),
                         DBGridEh3, this);
    // The three grid boxes have equal stretch factors, so they share the spare height evenly, and
    // the query row and the takings line get none of it.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox4);
    layout->addWidget(GroupBox1, 1);
    layout->addWidget(GroupBox2, 1);
    layout->addWidget(GroupBox3, 1);
    LabelTakings = new QLabel(this);
    LabelTakings->setObjectName(QStringLiteral("LabelTakings"));
    LabelTakings->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(LabelTakings);

    // Called once all three grids exist, with the titles in grid order.
    attachOutputs({QStringLiteral("一日销售情况汇总"), QStringLiteral("一日维修情况汇总"),
                   QStringLiteral("一日帐款情况汇总")});

    connect(BitBtn1, &QPushButton::clicked, this, &Tyiri::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tyiri::BitBtn2Click);
}

// The global is reset only when it still refers to this window, so a window built later keeps its
// pointer.
Tyiri::~Tyiri() {
    if (yiri == this)
        yiri = nullptr;
}

// Closes the three queries and blanks the takings, so no earlier day's result stays under the date
// just set to today. Nothing is loaded until BitBtn1 is clicked.
void Tyiri::FormShow() {
    DateTimePicker1->setDate(QDate::currentDate());
    DM1->ADOQuery12->close();
    DM1->ADOQuery13->close();
    DM1->ADOQuery14->close();
    LabelTakings->clear();
}

void Tyiri::BitBtn1Click() {
    const QDate day = DateTimePicker1->date();
    // Blanked before anything loads: if a step below fails, the takings of the previous day must
    // not remain beside newly loaded rows.
    LabelTakings->clear();
    // Pairs each query with the table it reads; the pairing must match the data sources and
    // columns the grids were given in the constructor.
    const std::pair<Query*, RecordTable> loads[] = {{DM1->ADOQuery12, RecordTable::Sales},
                                                    {DM1->ADOQuery13, RecordTable::Repairs},
                                                    {DM1->ADOQuery14, RecordTable::Accounts}};
    for (const auto& [query, table] : loads) {
        QString error;
        // The first failure ends the whole load. Queries opened before it stay open on the new
        // day: if the repairs fail, the sales are already loaded, but the accounts are not tried.
        if (!openReport(query, dayRecords(table, day), &error)) {
            Dialogs::standardError(this, error);
            return;
        }
    }
    DayTakings takings;
    QString error;
    // Uses the same day value as the three queries, so the takings line and the grids describe the
    // same day.
    if (!loadDayTakings(DM1->ADOConnection1, day, &takings, &error)) {
        Dialogs::standardError(this, error);
        return;
    }
    LabelTakings->setText(dayTakingsText(takings));
}

void Tyiri::BitBtn2Click() {
    closeChildWindow(this);
}

} // namespace sd
