/*
 * Searches the payment records and shows the result in one grid, which can also be exported and
 * printed. The searches by customer number, by another customer field, for all payments and for a
 * period reopen the same DM1->ADOQuery9, so a new result replaces the previous one. The title of
 * PrintDBGridEh1 has to follow: a period search adds its dates, and the other loads put the plain
 * title back. The constructor builds and connects the widgets; FormShow then closes the query and
 * resets the boxes and dates.
 */
#include "gui/reports/Tjiaokuanjilu.h"

#include "core/data/DM1.h"
#include "core/reports/ReportQueries.h"
#include "gui/reports/CustomerCriteria.h"
#include "gui/reports/ExportGridToFile.h"
#include "gui/reports/PrintDBGridEh.h"
#include "gui/ui/ChildWindow.h"
#include "gui/ui/DBGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace sd {

Tjiaokuanjilu* jiaokuanjilu = nullptr;

namespace {
const QString kPrintTitle = QStringLiteral("客户交款记录");
} // namespace

// The button names are in the order number, name, phone, mobile, address, the same order in which
// layOutCriteria places them below. BitBtn1, the edit boxes, GroupBox1 and m_criteria are
// inherited, so this class neither declares nor creates them.
Tjiaokuanjilu::Tjiaokuanjilu(QWidget* parent)
    : CustomerQueryWindow(QStringLiteral("jiaokuanjilu"), QStringLiteral("查询客户交款记录"), QSize(907, 605),
                          QPoint(60, 0),
                          {QStringLiteral("BitBtn1"), QStringLiteral("BitBtn4"), QStringLiteral("BitBtn5"),
                           QStringLiteral("BitBtn9"), QStringLiteral("BitBtn6")},
                          parent) {
    jiaokuanjilu = this;
    using F = GridColumn::Footer;

    using C = CustomerCriteria;
    // These four pointers must be set before layOutCriteria below, whose rows read them.
    BitBtn4 = m_criteria->ok(C::Name);
    BitBtn5 = m_criteria->ok(C::Phone);
    BitBtn9 = m_criteria->ok(C::Mobile);
    BitBtn6 = m_criteria->ok(C::Address);
    layOutCriteria(GroupBox1, {{0, 0, QStringLiteral("客户编号"), Edit4, BitBtn1},
                               {0, 1, QStringLiteral("客户名称"), Edit1, BitBtn4},
                               {1, 0, QStringLiteral("电话"), Edit3, BitBtn5},
                               {1, 1, QStringLiteral("手机"), Edit6, BitBtn9},
                               {2, 0, QStringLiteral("地址"), Edit2, BitBtn6}});

    GroupBox4 = buildContainsSearch(QStringLiteral("GroupBox4"));

    BitBtn3 = makeReportButton(QStringLiteral("BitBtn3"), QStringLiteral("显示全部交款记录"), this);
    BitBtn2 = makeReportButton(QStringLiteral("BitBtn2"), QStringLiteral("退出"), this);

    // A footer label sits one column to the left of its figure: 合计次数 under 客户名称 names the count
    // under 地址, and 合计金额 under 主机序列号 names the sum under 金额. A column inserted between such a pair
    // separates the label from its number.
    DBGridEh1 = makeRecordGrid(
        QStringLiteral("DBGridEh1"), DM1->DataSource9,

        {reportColumn(QStringLiteral("客户编号"), 60),
         reportColumn(QStringLiteral("客户名称"), 120, F::Text, QStringLiteral("合计次数")),
         reportColumn(QStringLiteral("地址"), 160, F::Count), reportColumn(QStringLiteral("电话"), 90),
         reportColumn(QStringLiteral("手机"), 100),
         reportColumn(QStringLiteral("主机序列号"), 110, F::Text, QStringLiteral("合计金额")),
         reportColumn(QStringLiteral("金额"), 90, F::Sum), reportColumn(QStringLiteral("日期"), 100),
         reportColumn(QStringLiteral("经手人"), 60)},
        true, this);
    GroupBox2 = wrapGrid(QStringLiteral("GroupBox2"), QStringLiteral("交款记录（双击表格导出到EXCEL）"),
                         DBGridEh1, this);

    DateFrom = makeReportDatePicker(QStringLiteral("DateFrom"), this);
    DateTo = makeReportDatePicker(QStringLiteral("DateTo"), this);
    BtnPeriod = makeReportButton(QStringLiteral("BtnPeriod"), QStringLiteral("查询"), this);
    BtnPrint = makeReportButton(QStringLiteral("BtnPrint"), QStringLiteral("打印"), this);
    // Takes the grid pointer, so DBGridEh1 has to be built first.
    PrintDBGridEh1 = new PrintDBGridEh(DBGridEh1, kPrintTitle, this);
    PrintDBGridEh1->setObjectName(QStringLiteral("PrintDBGridEh1"));

    auto* side = new QVBoxLayout;
    side->addWidget(GroupBox4);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn3);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    side->addLayout(buttons);
    auto* period = new QGridLayout;
    period->addWidget(new QLabel(QStringLiteral("起始日期"), this), 0, 0);
    period->addWidget(DateFrom, 0, 1);
    period->addWidget(BtnPeriod, 0, 2);
    period->addWidget(new QLabel(QStringLiteral("终止日期"), this), 1, 0);
    period->addWidget(DateTo, 1, 1);
    period->addWidget(BtnPrint, 1, 2);
    period->setColumnStretch(1, 1);
    side->addLayout(period);
    side->addStretch(1);
    // The criteria and the side column share the width 3 to 2. Below them only the grid's box has
    // a stretch factor, so it takes the extra height.
    auto* top = new QHBoxLayout;
    top->addWidget(GroupBox1, 3);
    top->addLayout(side, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(GroupBox2, 1);

    // The pick list floats over the right of the window, outside the layout.
    buildPickList();

    connect(BitBtn4, &QPushButton::clicked, this, &Tjiaokuanjilu::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &Tjiaokuanjilu::BitBtn5Click);
    connect(BitBtn9, &QPushButton::clicked, this, &Tjiaokuanjilu::BitBtn9Click);
    connect(BitBtn6, &QPushButton::clicked, this, &Tjiaokuanjilu::BitBtn6Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tjiaokuanjilu::BitBtn3Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tjiaokuanjilu::BitBtn2Click);
    connect(BtnPeriod, &QPushButton::clicked, this, &Tjiaokuanjilu::BtnPeriodClick);
    connect(BtnPrint, &QPushButton::clicked, this, &Tjiaokuanjilu::BtnPrintClick);
    connect(DBGridEh1, &DBGrid::doubleClicked, this, &Tjiaokuanjilu::DBGridEh1DblClick);
}

// Clears the global only if it still points here, so destroying an older window leaves a newer
// one's pointer intact.
Tjiaokuanjilu::~Tjiaokuanjilu() {
    if (jiaokuanjilu == this)
        jiaokuanjilu = nullptr;
}

void Tjiaokuanjilu::FormShow() {
    DM1->ADOQuery9->close();
    GroupBox5->hide();
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6})
        e->clear();
    resetContainsColumns(ComboBox1);
    // Read once, so both pickers are set from the same day even around midnight. Opened on the
    // 17th, the window offers the 1st to the 17th of that month.
    const QDate today = QDate::currentDate();
    DateFrom->setDate(QDate(today.year(), today.month(), 1));
    DateTo->setDate(today);
}

// Empty or non-numeric text becomes 0 in toLongLong, and the query then runs for number 0.
void Tjiaokuanjilu::loadPaymentsOf(const QString& number) {
    QString error;
    PrintDBGridEh1->setTitle(kPrintTitle);
    if (!openReport(DM1->ADOQuery9, paymentsByNumber(number.toLongLong()), &error))
        Dialogs::standardError(this, error);
}

void Tjiaokuanjilu::loadCustomerNumber() {
    loadPaymentsOf(Edit4->text());
}

void Tjiaokuanjilu::loadMatching(CustomerCriteria::Field field, const QString& text) {
    // Payments keep their own copy of the customer's data: match that, not the number.
    QString error;
    PrintDBGridEh1->setTitle(kPrintTitle);
    // The statement is tested first because paymentsByColumn can return none; openReport is then
    // skipped and nothing empty is dereferenced.
    auto statement = paymentsByColumn(CustomerCriteria::column(field), text);
    if (!statement || !openReport(DM1->ADOQuery9, *statement, &error))
        Dialogs::standardError(this, error);
}

// Without a number there is nothing to load: the early return keeps loadPaymentsOf from searching
// for 0.
void Tjiaokuanjilu::customerPicked() {
    if (Edit4->text().isEmpty())
        return;
    loadPaymentsOf(Edit4->text());
}

void Tjiaokuanjilu::BitBtn4Click() {
    exactSearch(CustomerCriteria::Name);
}
void Tjiaokuanjilu::BitBtn5Click() {
    exactSearch(CustomerCriteria::Phone);
}
void Tjiaokuanjilu::BitBtn9Click() {
    exactSearch(CustomerCriteria::Mobile);
}
void Tjiaokuanjilu::BitBtn6Click() {
    exactSearch(CustomerCriteria::Address);
}

// The boxes are emptied only once the query has opened, so after a failure the typed criteria are
// still there.
void Tjiaokuanjilu::BitBtn3Click() {
    QString error;
    PrintDBGridEh1->setTitle(kPrintTitle);
    if (!openReport(DM1->ADOQuery9, allPayments(), &error)) {
        Dialogs::standardError(this, error);
        return;
    }
    Edit2->clear();
    Edit3->clear();
    GroupBox5->hide();
    Edit1->clear();
    Edit4->clear();
    Edit5->clear();
}

void Tjiaokuanjilu::DBGridEh1DblClick() {
    ExportGridToFile(DBGridEh1, SaveDialog1, QStringLiteral("file1"), DM1->ADOQuery9, ExportMessage::A, this);
}

void Tjiaokuanjilu::BitBtn2Click() {
    closeChildWindow(this);
}

void Tjiaokuanjilu::BtnPeriodClick() {
    const QDate first = DateFrom->date();
    const QDate last = DateTo->date();
    // Equal dates pass. A reversed range is refused before the query is touched, so the rows,
    // boxes and title stay as they were.
    if (first > last) {
        Dialogs::error(this, QStringLiteral("起始日期不能晚于终止日期！"));
        return;
    }
    QString error;
    if (!openReport(DM1->ADOQuery9, paymentsInPeriod(first, last), &error)) {
        Dialogs::standardError(this, error);
        return;
    }
    // Every customer's payments: the boxes name none.
    GroupBox5->hide();
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6})
        e->clear();
    const QString format = QStringLiteral("yyyy-MM-dd");
    // Set only after the query has opened, so a failed search never puts its dates in the title.
    // Both bounds follow the plain title in full-width brackets, joined by 至.
    PrintDBGridEh1->setTitle(kPrintTitle + QStringLiteral("（") + first.toString(format) +
                             QStringLiteral("至") + last.toString(format) + QStringLiteral("）"));
}

void Tjiaokuanjilu::BtnPrintClick() {
    PrintDBGridEh1->Preview(this);
}

} // namespace sd
