/*
 * Finds a customer by number, name, phone, mobile or address and lists the payments received.
 * Enter in a search box clicks the button beside it; the button fills the other boxes through
 * showCustomerExact and then opens DM1->ADOQuery9 with a statement from ReportQueries. The
 * contains search takes a longer way: it shows a floating pick list, and a double click there
 * fills the boxes and loads the payments by number. ADOQuery9 belongs to DM1 rather than to the
 * window, so FormShow closes it before each fresh use.
 */
#include "reports/Tjiaokuanjilu.h"

#include "data/DM1.h"
#include "reports/ExportGridToFile.h"
#include "reports/ReportQueries.h"
#include "ui/ChildWindow.h"
#include "ui/DBGrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace sd {

// The window built last, or null once that window is gone. The constructor sets it and the
// destructor clears it.
Tjiaokuanjilu* jiaokuanjilu = nullptr;

Tjiaokuanjilu::Tjiaokuanjilu(QWidget* parent)
    : ReportWindow(QStringLiteral("jiaokuanjilu"), QStringLiteral("查询客户交款记录"), QSize(907, 605),
                   QPoint(60, 0), parent),
      SaveDialog1(makeExportSaveDialog()) {
    jiaokuanjilu = this;
    using F = GridColumn::Footer;

    GroupBox1 = new QGroupBox(QStringLiteral("客户基本信息"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Edit4 = makeReportEdit(QStringLiteral("Edit4"), GroupBox1, QStringLiteral("输入客户编号后请回车"));
    Edit1 = makeReportEdit(QStringLiteral("Edit1"), GroupBox1, QStringLiteral("输入客户名称后请回车"));
    Edit3 = makeReportEdit(QStringLiteral("Edit3"), GroupBox1, QStringLiteral("输入电话后请回车"));
    Edit6 = makeReportEdit(QStringLiteral("Edit6"), GroupBox1);
    Edit2 = makeReportEdit(QStringLiteral("Edit2"), GroupBox1);
    BitBtn1 = makeReportButton(QStringLiteral("BitBtn1"), QStringLiteral("确定"), GroupBox1);
    BitBtn4 = makeReportButton(QStringLiteral("BitBtn4"), QStringLiteral("确定"), GroupBox1);
    BitBtn5 = makeReportButton(QStringLiteral("BitBtn5"), QStringLiteral("确定"), GroupBox1);
    BitBtn9 = makeReportButton(QStringLiteral("BitBtn9"), QStringLiteral("确定"), GroupBox1);
    BitBtn6 = makeReportButton(QStringLiteral("BitBtn6"), QStringLiteral("确定"), GroupBox1);
    // Each box is listed with the button that its KeyPress slot clicks, for example Edit6 with
    // BitBtn9. Change the pairing here and in the slots together, or Enter and the visible button
    // will search by different fields.
    layOutCriteria(GroupBox1, {{0, 0, QStringLiteral("客户编号"), Edit4, BitBtn1},
                               {0, 1, QStringLiteral("客户名称"), Edit1, BitBtn4},
                               {1, 0, QStringLiteral("电话"), Edit3, BitBtn5},
                               {1, 1, QStringLiteral("手机"), Edit6, BitBtn9},
                               {2, 0, QStringLiteral("地址"), Edit2, BitBtn6}});

    // The helper builds the whole group; the members below only keep pointers to its parts, for
    // the slots and for FormShow.
    const ContainsSearch search = makeContainsSearch(QStringLiteral("GroupBox4"), this);
    GroupBox4 = search.group;
    ComboBox1 = search.combo;
    Label5 = search.label;
    Edit5 = search.pattern;
    BitBtn7 = search.find;

    BitBtn3 = makeReportButton(QStringLiteral("BitBtn3"), QStringLiteral("显示全部交款记录"), this);
    BitBtn2 = makeReportButton(QStringLiteral("BitBtn2"), QStringLiteral("退出"), this);

    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSource(DM1->DataSource9);
    // The footer texts label the figure in the next column: 合计次数 stands before the count under 地址,
    // and 合计金额 before the sum under 金额. Moving one of these columns alone separates a label from
    // its number.
    DBGridEh1->setColumns(
        {reportColumn(QStringLiteral("客户编号"), 60),
         reportColumn(QStringLiteral("客户名称"), 120, F::Text, QStringLiteral("合计次数")),
         reportColumn(QStringLiteral("地址"), 160, F::Count), reportColumn(QStringLiteral("电话"), 90),
         reportColumn(QStringLiteral("手机"), 100),
         reportColumn(QStringLiteral("主机序列号"), 110, F::Text, QStringLiteral("合计金额")),
         reportColumn(QStringLiteral("金额"), 90, F::Sum), reportColumn(QStringLiteral("日期"), 100),
         reportColumn(QStringLiteral("经手人"), 60)});
    // A double click on this grid is the export command, so it must not open a cell for editing.
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setAutoFitColWidths(true);
    GroupBox2 = new QGroupBox(QStringLiteral("交款记录（双击表格导出到EXCEL）"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* gridBox = new QVBoxLayout(GroupBox2);
    gridBox->setContentsMargins(2, 2, 2, 2);
    gridBox->addWidget(DBGridEh1);

    auto* side = new QVBoxLayout;
    side->addWidget(GroupBox4);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn3);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    side->addLayout(buttons);
    side->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(GroupBox1, 3);
    top->addLayout(side, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // The only stretch factor in this layout, so extra height goes to the payment grid.
    layout->addWidget(GroupBox2, 1);

    // The pick list floats over the right of the window, outside the layout.
    const FloatingPickList pick =
        buildFloatingPickList(this, QStringLiteral("GroupBox5"), QStringLiteral("DBGridEh4"));
    // These pointers must be set before placePickList runs, because it positions GroupBox5.
    GroupBox5 = pick.box;
    DBGridEh4 = pick.grid;
    BitBtn8 = pick.hide;
    placePickList();
    // The callback repeats the placement later; the box is in no layout, so nothing else would
    // move it.
    keepPickListPlaced(this, [this] { placePickList(); });

    connect(Edit4, &QLineEdit::returnPressed, this, &Tjiaokuanjilu::Edit4KeyPress);
    connect(Edit1, &QLineEdit::returnPressed, this, &Tjiaokuanjilu::Edit1KeyPress);
    connect(Edit3, &QLineEdit::returnPressed, this, &Tjiaokuanjilu::Edit3KeyPress);
    connect(Edit6, &QLineEdit::returnPressed, this, &Tjiaokuanjilu::Edit6KeyPress);
    connect(Edit2, &QLineEdit::returnPressed, this, &Tjiaokuanjilu::Edit2KeyPress);
    connect(BitBtn1, &QPushButton::clicked, this, &Tjiaokuanjilu::BitBtn1Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tjiaokuanjilu::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &Tjiaokuanjilu::BitBtn5Click);
    connect(BitBtn9, &QPushButton::clicked, this, &Tjiaokuanjilu::BitBtn9Click);
    connect(BitBtn6, &QPushButton::clicked, this, &Tjiaokuanjilu::BitBtn6Click);
    connect(BitBtn7, &QPushButton::clicked, this, &Tjiaokuanjilu::BitBtn7Click);
    connect(BitBtn8, &QPushButton::clicked, this, &Tjiaokuanjilu::BitBtn8Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tjiaokuanjilu::BitBtn3Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tjiaokuanjilu::BitBtn2Click);
    connect(DBGridEh4, &DBGrid::doubleClicked, this, &Tjiaokuanjilu::DBGridEh4DblClick);
    connect(DBGridEh1, &DBGrid::doubleClicked, this, &Tjiaokuanjilu::DBGridEh1DblClick);
}

Tjiaokuanjilu::~Tjiaokuanjilu() {
    // Only the window that the pointer refers to may reset it: if a second window was built before
    // the first is destroyed, the pointer already belongs to the second and has to survive.
    if (jiaokuanjilu == this)
        jiaokuanjilu = nullptr;
}

// Runs on each real showing, but not when the window comes back from being minimized. Closing the
// query first keeps payments from an earlier search from standing beside empty boxes.
void Tjiaokuanjilu::FormShow() {
    DM1->ADOQuery9->close();
    GroupBox5->hide();
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6})
        e->clear();
    resetContainsColumns(ComboBox1);
}

void Tjiaokuanjilu::placePickList() {
    placePickListTopRight(GroupBox5, this);
}

// Clicking the button instead of calling its slot gives Enter and the mouse one path, and a
// disabled button would then ignore both. The other KeyPress slots work the same way.
void Tjiaokuanjilu::Edit4KeyPress() {
    BitBtn1->click();
}
void Tjiaokuanjilu::Edit1KeyPress() {
    BitBtn4->click();
}
void Tjiaokuanjilu::Edit3KeyPress() {
    BitBtn5->click();
}
void Tjiaokuanjilu::Edit6KeyPress() {
    BitBtn9->click();
}
void Tjiaokuanjilu::Edit2KeyPress() {
    BitBtn6->click();
}

// Text that is not a whole number converts to 0, so the statement then asks for the payments of
// customer number 0. A failed open is shown here and not reported to the caller.
void Tjiaokuanjilu::loadPaymentsOf(const QString& number) {
    QString error;
    if (!openReport(DM1->ADOQuery9, paymentsByNumber(number.toLongLong()), &error))
        Dialogs::standardError(this, error);
}

// Search by number. Empty text leaves boxes and grid untouched. For a number without a customer
// record the message appears and the boxes are cleared, yet the payments are still loaded, so
// entries recorded under that number remain visible.
void Tjiaokuanjilu::BitBtn1Click() {
    const QString text = Edit4->text();
    if (text.isEmpty())
        return;
    if (!showCustomerExact(this, QStringLiteral("客户编号"), text,
                           {{Edit6, QStringLiteral("手机")},
                            {Edit2, QStringLiteral("地址")},
                            {Edit3, QStringLiteral("电话")},
                            {Edit1, QStringLiteral("客户名称")}},
                           {Edit1, Edit2, Edit3, Edit5, Edit6}))
        return;
    loadPaymentsOf(text);
}

// Looks up the customer, then opens the payments by the same column and text. Only a failed lookup
// stops it; an unknown customer still gets a payment search. If two customers share a name, the
// boxes show the first of them while the grid lists the payments recorded under that name for
// both.
void Tjiaokuanjilu::exactSearch(QLineEdit* searched, const QString& column, const QList<CustomerBox>& fills,
                                const QList<QLineEdit*>& empties) {
    const QString text = searched->text();
    if (!showCustomerExact(this, column, text, fills, empties))
        return;
    // Payments keep their own copy of the customer's data: match that, not the number.
    QString error;
    auto statement = paymentsByColumn(column, text);
    // The statement is tested first, because it may only be dereferenced when present. It is empty
    // for a column that isRecordSearchColumn refuses, so callers have to pass one of the four
    // accepted there.
    if (!statement || !openReport(DM1->ADOQuery9, *statement, &error))
        Dialogs::standardError(this, error);
}

// This and the next three slots share one pattern: fills names the other four customer boxes, and
// empties names those plus Edit5. The searched box is in neither list, so the typed text stays for
// correction when nobody is found.
void Tjiaokuanjilu::BitBtn4Click() {
    exactSearch(Edit1, QStringLiteral("客户名称"),
                {{Edit6, QStringLiteral("手机")},
                 {Edit2, QStringLiteral("地址")},
                 {Edit3, QStringLiteral("电话")},
                 {Edit4, QStringLiteral("客户编号")}},
                {Edit4, Edit2, Edit3, Edit5, Edit6});
}

void Tjiaokuanjilu::BitBtn5Click() {
    exactSearch(Edit3, QStringLiteral("电话"),
                {{Edit6, QStringLiteral("手机")},
                 {Edit2, QStringLiteral("地址")},
                 {Edit1, QStringLiteral("客户名称")},
                 {Edit4, QStringLiteral("客户编号")}},
                {Edit1, Edit2, Edit4, Edit5, Edit6});
}

void Tjiaokuanjilu::BitBtn9Click() {
    exactSearch(Edit6, QStringLiteral("手机"),
                {{Edit2, QStringLiteral("地址")},
                 {Edit1, QStringLiteral("客户名称")},
                 {Edit3, QStringLiteral("电话")},
                 {Edit4, QStringLiteral("客户编号")}},
                {Edit1, Edit4, Edit3, Edit5, Edit2});
}

void Tjiaokuanjilu::BitBtn6Click() {
    exactSearch(Edit2, QStringLiteral("地址"),
                {{Edit6, QStringLiteral("手机")},
                 {Edit1, QStringLiteral("客户名称")},
                 {Edit3, QStringLiteral("电话")},
                 {Edit4, QStringLiteral("客户编号")}},
                {Edit1, Edit4, Edit3, Edit5, Edit6});
}

// Combo text outside the known items starts no search. 客户编号 is allowed here, although
// paymentsByColumn would refuse it, because the column goes only to the pick list.
void Tjiaokuanjilu::BitBtn7Click() {
    const QString column = ComboBox1->currentText();
    if (!customerSearchItems().contains(column))
        return;
    showCustomerPickList(this, column, Edit5->text(), false, GroupBox5, DBGridEh4);
}

void Tjiaokuanjilu::DBGridEh4DblClick() {
    // Must come before Edit4 is read below, since the payments are loaded by the number just
    // filled in. With no number the grid keeps what it had.
    fillFromPickedCustomer({{Edit6, QStringLiteral("手机")},
                            {Edit1, QStringLiteral("客户名称")},
                            {Edit2, QStringLiteral("地址")},
                            {Edit3, QStringLiteral("电话")},
                            {Edit4, QStringLiteral("客户编号")}});
    GroupBox5->hide();
    if (Edit4->text().isEmpty())
        return;
    loadPaymentsOf(Edit4->text());
}

void Tjiaokuanjilu::BitBtn8Click() {
    GroupBox5->hide();
}

void Tjiaokuanjilu::BitBtn3Click() {
    QString error;
    // Opened before anything is cleared, so a failure leaves the entries as they were. After
    // success the boxes below are emptied, because the list no longer belongs to one customer.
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
    // The query passed here is the one that every search in this window opens, so the export
    // follows the latest search.
    ExportGridToFile(DBGridEh1, SaveDialog1, QStringLiteral("file1"), DM1->ADOQuery9, ExportMessage::A, this);
}

void Tjiaokuanjilu::BitBtn2Click() {
    closeChildWindow(this);
}

} // namespace sd
