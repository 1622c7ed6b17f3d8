/*
 * Gathers everything recorded for one customer, or one machine, into four grids: sales, repairs,
 * account entries and intake tickets. Every load of the first three passes through loadHistories,
 * which reopens three queries on DM1; the tickets run on a query made by the window. Edit4 holds
 * the customer number that both the number search and the ticket load read, so it must be filled
 * before either runs. A serial search instead selects by the machine's linked serials and fills
 * the customer boxes only when a single owner is found. Focus changes are recorded so that the
 * receipt button knows which grid's row to print.
 */
#include "gui/reports/Tchaxun.h"

#include "core/counter/Receipt.h"
#include "core/counter/SerialChain.h"
#include "core/counter/Tickets.h"
#include "core/data/CustomerSearch.h"
#include "core/data/DM1.h"
#include "core/reports/ReportQueries.h"
#include "gui/print/ReceiptSlip.h"
#include "gui/reports/CustomerCriteria.h"
#include "gui/reports/ExportGridToFile.h"
#include "gui/ui/ChildWindow.h"
#include "gui/ui/DBGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace sd {

// Set by the constructor and put back to null by the destructor, so it must be tested for null
// before use.
Tchaxun* chaxun = nullptr;

namespace {

// 应付金额 with the sum of the unpaid entries shown as its footer.
GridColumn unpaidSumColumn() {
    // The footer adds only rows whose 付款情况 is 未付款, while the grid still lists the others. With
    // entries of 100 unpaid, 200 paid and 50 unpaid it reads 150.
    GridColumn c = reportColumn(QStringLiteral("应付金额"), 90, GridColumn::Footer::SumWhere);
    c.whereField = QStringLiteral("付款情况");
    c.whereValue = QStringLiteral("未付款");
    return c;
}
} // namespace

// The base class has to create GroupBox1, the Edit boxes, BitBtn1 and m_criteria in its own
// constructor, because the body uses them at once. The five button names are passed in the order
// number, name, phone, mobile, address, which matches the layout further down.
Tchaxun::Tchaxun(QWidget* parent)
    : CustomerQueryWindow(QStringLiteral("chaxun"), QStringLiteral("查询客户所有资料"), QSize(1020, 605),
                          QPoint(0, 0),
                          {QStringLiteral("BitBtn1"), QStringLiteral("BitBtn3"), QStringLiteral("BitBtn4"),
                           QStringLiteral("BitBtn6"), QStringLiteral("BitBtn5")},
                          parent) {
    chaxun = this;
    using F = GridColumn::Footer;

    using C = CustomerCriteria;
    // These members are only shortcuts to buttons held by the criteria panel; no new buttons are
    // made here. They are needed for the layout and for the connections at the end of the
    // constructor.
    BitBtn3 = m_criteria->ok(C::Name);
    BitBtn4 = m_criteria->ok(C::Phone);
    BitBtn6 = m_criteria->ok(C::Mobile);
    BitBtn5 = m_criteria->ok(C::Address);
    EditSerial =
        makeReportEdit(QStringLiteral("EditSerial"), GroupBox1, QStringLiteral("输入主机序列号后请回车"));
    BtnSerial = makeReportButton(QStringLiteral("BtnSerial"), QStringLiteral("确定"), GroupBox1);
    // Each entry starts with its row and column, so the six criteria fill two rows of three. The
    // serial field takes the last cell, {1, 2}.
    layOutCriteria(GroupBox1, {{0, 0, QStringLiteral("客户编号"), Edit4, BitBtn1},
                               {0, 1, QStringLiteral("客户名称"), Edit1, BitBtn3},
                               {0, 2, QStringLiteral("电话"), Edit3, BitBtn4},
                               {1, 0, QStringLiteral("手机"), Edit6, BitBtn6},
                               {1, 1, QStringLiteral("地址"), Edit2, BitBtn5},
                               {1, 2, QStringLiteral("主机序列号"), EditSerial, BtnSerial}});
    // The long label of the third column would widen the window past its designed width.
    Edit3->setMinimumWidth(80);
    EditSerial->setMinimumWidth(80);

    GroupBox6 = buildContainsSearch(QStringLiteral("GroupBox6"));

    // The order of the items is fixed by their index: invoiceFilterFromIndex turns it into the
    // filter, and FormShow selects index 2 as 显示全部.
    RadioGroup1 = new ReportRadioGroup(
        QStringLiteral("RadioGroup1"), QString(),
        {QStringLiteral("发票已开"), QStringLiteral("发票未开"), QStringLiteral("显示全部")}, 3, this);
    BitBtn2 = makeReportButton(QStringLiteral("BitBtn2"), QStringLiteral("退出"), this);
    BtnReceipt = makeReportButton(QStringLiteral("BtnReceipt"), QStringLiteral("打印单据"), this);

    // Sales. The Text footers are labels for the figures that follow them in the row: 合计次数 belongs
    // to the count under 地址, and 合计金额 to the sum under 价格. Moving a column means keeping label and
    // figure in that order.
    DBGridEh1 = makeRecordGrid(
        QStringLiteral("DBGridEh1"), DM1->DataSource7,
        {reportColumn(QStringLiteral("客户编号"), 60),
         reportColumn(QStringLiteral("客户名称"), 120, F::Text, QStringLiteral("合计次数")),
         reportColumn(QStringLiteral("身份证号"), 70, F::None, {}, QStringLiteral("联系人")),
         reportColumn(QStringLiteral("电话"), 90), reportColumn(QStringLiteral("手机"), 100),
         reportColumn(QStringLiteral("地址"), 150, F::Count),
         reportColumn(QStringLiteral("出生年"), 110, F::None, {}, QStringLiteral("单位税号")),
         reportColumn(QStringLiteral("订购型号"), 120),
         reportColumn(QStringLiteral("主机序列号"), 110, F::Text, QStringLiteral("合计金额")),
         reportColumn(QStringLiteral("价格"), 90, F::Sum), reportColumn(QStringLiteral("日期"), 100),
         reportColumn(QStringLiteral("客服人员"), 70), reportColumn(QStringLiteral("经手人"), 60),
         reportColumn(QStringLiteral("备注"), 120), reportColumn(QStringLiteral("发票号码"), 100),
         reportColumn(QStringLiteral("利润"), 90, F::Sum)},
        false, this);
    // Repairs, on data source 6 although the grid is the second one. The same pairing of grid and
    // query number is repeated in loadHistories and in the export slots, so a change has to be
    // made in all of them.
    DBGridEh2 = makeRecordGrid(
        QStringLiteral("DBGridEh2"), DM1->DataSource6,
        {reportColumn(QStringLiteral("客户编号"), 60),
         reportColumn(QStringLiteral("客户名称"), 120, F::Text, QStringLiteral("维修次数")),
         reportColumn(QStringLiteral("身份证号"), 70, F::None, {}, QStringLiteral("联系人")),
         reportColumn(QStringLiteral("电话"), 90), reportColumn(QStringLiteral("手机"), 100),
         reportColumn(QStringLiteral("地址"), 150, F::Count),
         reportColumn(QStringLiteral("出生年"), 110, F::None, {}, QStringLiteral("单位税号")),
         reportColumn(QStringLiteral("主机序列号"), 110),
         reportColumn(QStringLiteral("维修项目"), 80, F::Text, QStringLiteral("维修费合计")),
         reportColumn(QStringLiteral("维修费"), 90, F::Sum), reportColumn(QStringLiteral("日期"), 100),
         reportColumn(QStringLiteral("经手人"), 60), reportColumn(QStringLiteral("备注"), 120),
         reportColumn(QStringLiteral("发票号码"), 100), reportColumn(QStringLiteral("利润"), 90, F::Sum)},
        false, this);
    // Account entries. The amount column comes from unpaidSumColumn, so the figure beside the
    // label 欠款合计 is what is still owed and not the total of the listed rows.
    DBGridEh3 = makeRecordGrid(
        QStringLiteral("DBGridEh3"), DM1->DataSource8,
        {reportColumn(QStringLiteral("客户编号"), 60),
         reportColumn(QStringLiteral("客户名称"), 120, F::Text, QStringLiteral("合计笔数")),
         reportColumn(QStringLiteral("地址"), 150, F::Count), reportColumn(QStringLiteral("电话"), 90),
         reportColumn(QStringLiteral("手机"), 100),
         reportColumn(QStringLiteral("主机序列号"), 110, F::Text, QStringLiteral("欠款合计")),
         unpaidSumColumn(), reportColumn(QStringLiteral("付款情况"), 70),
         reportColumn(QStringLiteral("日期"), 100), reportColumn(QStringLiteral("经手人"), 60),
         reportColumn(QStringLiteral("备注"), 120), reportColumn(QStringLiteral("发票号码"), 100)},
        false, this);
    GroupBox3 = wrapGrid(QStringLiteral("GroupBox3"),
                         QStringLiteral("客户定购（购买）历史记录(双击表格导出到EXCEL)"), DBGridEh1, this);
    GroupBox4 = wrapGrid(QStringLiteral("GroupBox4"),
                         QStringLiteral("客户维修历史记录（双击表格导出到EXCEL）"), DBGridEh2, this);
    GroupBox2 = wrapGrid(QStringLiteral("GroupBox2"), QStringLiteral("客户帐款明细（双击表格导出到EXCEL）"),
                         DBGridEh3, this);
    // Query and model get the window as parent because they serve it alone. The three histories
    // use queries of DM1 instead, which this window opens and closes but does not create.
    m_tickets = new Query(DM1->ADOConnection1, QStringLiteral("customerTickets"), this);
    m_ticketSource = new QueryModel(m_tickets, this);
    GridTickets = makeRecordGrid(
        QStringLiteral("GridTickets"), m_ticketSource,
        {reportColumn(QStringLiteral("单号"), 50),
         reportColumn(QStringLiteral("日期"), 100, F::Text, QStringLiteral("接修次数")),
         reportColumn(QStringLiteral("状态"), 80, F::Count), reportColumn(QStringLiteral("机器型号"), 110),
         reportColumn(QStringLiteral("主机序列号"), 110), reportColumn(QStringLiteral("故障"), 160),
         reportColumn(QStringLiteral("随机附件"), 100), reportColumn(QStringLiteral("维修人员"), 70),
         reportColumn(QStringLiteral("维修记录号"), 70), reportColumn(QStringLiteral("预计费用"), 80),
         reportColumn(QStringLiteral("经手人"), 60)},
        false, this);
    // The caption does not mention the export, because this grid gets no double-click connection
    // below, unlike the three history grids.
    GroupTickets = wrapGrid(QStringLiteral("GroupTickets"), QStringLiteral("客户接修单"), GridTickets, this);

    auto* top = new QHBoxLayout;
    top->addWidget(GroupBox1, 3);
    auto* side = new QVBoxLayout;
    side->addWidget(GroupBox6);
    auto* radioRow = new QHBoxLayout;
    radioRow->addWidget(RadioGroup1, 1);
    // Stacked: side by side they would widen the window past its designed width.
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(BtnReceipt);
    buttons->addWidget(BitBtn2);
    radioRow->addLayout(buttons);
    side->addLayout(radioRow);
    top->addLayout(side, 2);
    // The top row is added without a stretch factor, so extra height goes to the three grid rows,
    // in equal shares. In the last one, accounts and tickets divide the width 2 to 1.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(GroupBox3, 1);
    layout->addWidget(GroupBox4, 1);
    auto* lastRow = new QHBoxLayout;
    lastRow->addWidget(GroupBox2, 2);
    lastRow->addWidget(GroupTickets, 1);
    layout->addLayout(lastRow, 1);

    // The pick list floats over the upper right, outside the layout.
    buildPickList();

    connect(BitBtn3, &QPushButton::clicked, this, &Tchaxun::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tchaxun::BitBtn4Click);
    connect(BitBtn6, &QPushButton::clicked, this, &Tchaxun::BitBtn6Click);
    connect(BitBtn5, &QPushButton::clicked, this, &Tchaxun::BitBtn5Click);
    // Enter in the serial box clicks the button instead of calling the slot, so both ways in
    // behave alike, and Enter does nothing while the button is disabled.
    connect(EditSerial, &QLineEdit::returnPressed, BtnSerial, &QPushButton::click);
    connect(BtnSerial, &QPushButton::clicked, this, &Tchaxun::BtnSerialClick);
    connect(BitBtn2, &QPushButton::clicked, this, &Tchaxun::BitBtn2Click);
    connect(BtnReceipt, &QPushButton::clicked, this, &Tchaxun::BtnReceiptClick);
    // Clicking the receipt button can take the focus out of the grid, so the last grid has to be
    // remembered beforehand. isAncestorOf also catches focus on a child widget inside a grid. A
    // null widget, as when the application loses the focus, leaves the choice as it was, and so
    // does the ticket grid, which is not in the list.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        for (DBGrid* grid : {DBGridEh1, DBGridEh2, DBGridEh3}) {
            if (now && (now == grid || grid->isAncestorOf(now)))
                m_receiptGrid = grid;
        }
    });
    connect(DBGridEh1, &DBGrid::doubleClicked, this, &Tchaxun::DBGridEh1DblClick);
    connect(DBGridEh2, &DBGrid::doubleClicked, this, &Tchaxun::DBGridEh2DblClick);
    connect(DBGridEh3, &DBGrid::doubleClicked, this, &Tchaxun::DBGridEh3DblClick);
}

// Qt would drop the focus connection by itself only in the QObject destructor, when m_receiptGrid
// and the other members of this class are already gone. The lambda uses them, so the connection
// must be cut here first.
Tchaxun::~Tchaxun() {
    // Closing the window moves the focus while only its QWidget part is left.
    disconnect(m_focusConnection);
    // If another window of this class was built in the meantime, chaxun already points to that one
    // and must keep doing so.
    if (chaxun == this)
        chaxun = nullptr;
}

// Returns the window to its empty state on each call. The history queries live in DM1 and may
// still hold rows from earlier use, so they are closed here and not just left to the next search.
void Tchaxun::FormShow() {
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, EditSerial})
        e->clear();
    closeHistories();
    GroupBox5->hide();
    resetContainsColumns(ComboBox1);
    // Indexes count from zero, so 2 is the third item, 显示全部: the first search is not narrowed by
    // invoice.
    RadioGroup1->setItemIndex(2);
}

// Covers the tickets as well as the three histories, so that no grid goes on showing a former
// customer beside empty ones.
void Tchaxun::closeHistories() {
    DM1->ADOQuery6->close();
    DM1->ADOQuery7->close();
    DM1->ADOQuery8->close();
    m_tickets->close();
}

// Checks the number itself because loadMatching calls it without a check. An empty text from
// customerNumberError means the number is valid. Without this test toLongLong would turn an empty
// box or "abc" into 0 and the tickets of customer 0 would be asked for.
void Tchaxun::loadCustomerTickets() {
    if (!customerNumberError(Edit4->text()).isEmpty()) {
        m_tickets->close();
        return;
    }
    const TicketSelect select = customerTicketsSelect(Edit4->text().toLongLong());
    QString error;
    if (!m_tickets->open(select.sql, select.params, &error))
        Dialogs::standardError(this, error);
}

void Tchaxun::LoadHistoryByNumber() {
    // A number that is not a whole one (an empty pick) shows no history rather than the last one.
    if (!customerNumberError(Edit4->text()).isEmpty()) {
        closeHistories();
        return;
    }
    const qint64 number = Edit4->text().toLongLong();
    // Read once before the loads, so all three tables are filtered alike. The tickets loaded
    // afterwards take no invoice filter.
    const InvoiceFilter invoice = invoiceFilterFromIndex(RadioGroup1->itemIndex());
    loadHistories([&](RecordTable table) { return historyByNumber(table, number, invoice); });
    loadCustomerTickets();
}

// Calls the statement builder once per table, before returning and without storing it, which is
// why callers may pass lambdas that capture their locals by reference. If Sales fails, Repairs
// already shows the new rows and Accounts is not touched.
void Tchaxun::loadHistories(const std::function<std::optional<TableQuery>(RecordTable)>& statement) {
    // Each query must stay with the table whose columns its grid shows: 6 repairs, 7 sales, 8
    // accounts.
    const std::pair<Query*, RecordTable> loads[] = {{DM1->ADOQuery6, RecordTable::Repairs},
                                                    {DM1->ADOQuery7, RecordTable::Sales},
                                                    {DM1->ADOQuery8, RecordTable::Accounts}};
    for (const auto& [query, table] : loads) {
        QString error;
        const std::optional<TableQuery> records = statement(table);
        // The order of the two tests matters: the statement may only be dereferenced once it is
        // known to exist.
        if (!records || !openReport(query, *records, &error)) {
            Dialogs::standardError(this, error);
            return;
        }
    }
}

// The number is not passed in but read from Edit4, as it is after a pick in customerPicked, so
// both hooks share one path.
void Tchaxun::loadCustomerNumber() {
    LoadHistoryByNumber();
}

// No invoice filter is passed on this path, so RadioGroup1 has no effect on the result. The
// tickets still go by the number in Edit4 and are emptied when it holds no valid one.
void Tchaxun::loadMatching(CustomerCriteria::Field field, const QString& text) {
    // The records keep their own copy of the customer's data: match that, not the number.
    const QString column = CustomerCriteria::column(field);
    loadHistories([&](RecordTable table) { return historyByColumn(table, column, text); });
    loadCustomerTickets();
}

void Tchaxun::customerPicked() {
    LoadHistoryByNumber();
}

// The four search slots differ only in the field they hand to the inherited exactSearch.
void Tchaxun::BitBtn3Click() {
    exactSearch(CustomerCriteria::Name);
}
void Tchaxun::BitBtn4Click() {
    exactSearch(CustomerCriteria::Phone);
}
void Tchaxun::BitBtn6Click() {
    exactSearch(CustomerCriteria::Mobile);
}
void Tchaxun::BitBtn5Click() {
    exactSearch(CustomerCriteria::Address);
}

// Finds the linked serials, then their owners, then loads histories and tickets by serial, and
// fills the customer boxes last. An empty or blank serial changes nothing on screen.
void Tchaxun::BtnSerialClick() {
    const QString serial = EditSerial->text().trimmed();
    if (serial.isEmpty())
        return;
    // The machine's records may belong to several customers: the boxes show one only when all do.
    GroupBox5->hide();
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit6})
        e->clear();
    // A machine replaced by a repair goes on under the new serial: both are one history.
    Database& db = DM1->ADOConnection1;
    QString error;
    const std::optional<QStringList> serials = linkedSerials(db, serial, &error);
    // Owners are looked up only if the serials were found, so one test of owners covers both steps
    // and error holds the message of the one that failed. It also means serials has a value
    // wherever it is dereferenced below.
    const std::optional<QList<qint64>> owners =
        serials ? serialCustomers(db, *serials, &error) : std::optional<QList<qint64>>();
    if (!owners) {
        Dialogs::standardError(this, error);
        return;
    }
    loadHistories([&](RecordTable table) { return historyBySerials(table, *serials); });
    // The tickets are selected by serial and not through loadCustomerTickets, since Edit4 has just
    // been cleared and the machine may have several customers.
    const TicketSelect select = serialTicketsSelect(*serials);
    if (!m_tickets->open(select.sql, select.params, &error)) {
        Dialogs::standardError(this, error);
        return;
    }
    // With owners 12 and 57, or with none, the boxes stay empty while the grids show the machine's
    // records. With 12 alone, Edit4 becomes "12" and the other boxes follow from the customer
    // record.
    if (owners->size() != 1)
        return;
    // Set before the lookup, which reads it back, and so it remains even when no customer record
    // is found.
    Edit4->setText(QString::number(owners->first()));
    if (!lookupCustomerExact(DM1->ADOall, QStringLiteral("客户编号"), Edit4->text(), &error)) {
        Dialogs::standardError(this, error);
        return;
    }
    if (DM1->ADOall->isEmpty())
        return; // a customer since deleted: the number is all there is
    const std::pair<QLineEdit*, const char*> boxes[] = {
        {Edit1, "客户名称"}, {Edit2, "地址"}, {Edit3, "电话"}, {Edit6, "手机"}};
    // The column names are plain char literals, so they have to be decoded as UTF-8 before they
    // can match a field name.
    for (const auto& [box, column] : boxes)
        box->setText(DM1->ADOall->fieldText(QString::fromUtf8(column)));
}

// Exports go by grid and query together; the query passed must be the one behind the grid, here 7
// for sales.
void Tchaxun::DBGridEh1DblClick() {
    ExportGridToFile(DBGridEh1, SaveDialog1, QStringLiteral("file1"), DM1->ADOQuery7, ExportMessage::A, this);
}

void Tchaxun::DBGridEh2DblClick() {
    ExportGridToFile(DBGridEh2, SaveDialog1, QStringLiteral("file1"), DM1->ADOQuery6, ExportMessage::A, this);
}

void Tchaxun::DBGridEh3DblClick() {
    ExportGridToFile(DBGridEh3, SaveDialog1, QStringLiteral("file1"), DM1->ADOQuery8, ExportMessage::A, this);
}

// Works out which sale or repair the remembered grid stands on. The id comes from the current row
// of the grid's query, not from the cells, so it need not be a visible column.
void Tchaxun::BtnReceiptClick() {
    std::optional<std::pair<RecordKind, qint64>> record;
    // Null until one of the three history grids has had the focus.
    Query* rows = m_receiptGrid ? m_receiptGrid->query() : nullptr;
    if (rows && !rows->isEmpty()) {
        const QVariant id = rows->fieldValue(QStringLiteral("id"));
        bool ok = false;
        // An account entry's id is passed on as text for recordOfEntryId to trace to its record.
        // In the other grids the id is the record number and the grid decides the kind: id 31
        // gives Sale 31 in DBGridEh1 and Repair 31 in DBGridEh2.
        if (m_receiptGrid == DBGridEh3)
            record = recordOfEntryId(id.toString());
        else if (const qint64 number = id.toLongLong(&ok); ok)
            record = std::pair{m_receiptGrid == DBGridEh1 ? RecordKind::Sale : RecordKind::Repair, number};
    }
    // One message serves several cases: no grid chosen yet, a grid without rows, or an id that
    // does not lead to a record.
    if (!record) {
        Dialogs::error(this, QStringLiteral("请先在表格中选中要打印单据的销售或维修记录！"));
        return;
    }
    previewReceipt(this, record->first, record->second);
}

void Tchaxun::BitBtn2Click() {
    closeChildWindow(this);
}

} // namespace sd
