/*
 * Builds the sale entry window and takes one sale from customer lookup to saving. Enter in the
 * number, name, phone or mobile field starts a lookup through m_lookup, which shares the customer
 * edits, the save button, the pick list and the owed label with this window. The remaining fields
 * are typed by hand, and BitBtn2Click() gathers everything into a SaleEntry for saveSale(). After
 * a successful save the window is emptied for the next customer. FormShow() must run before the
 * first entry, since it sets the date, the payment choice and the disabled save button.
 */
#include "transactions/Tdinggou.h"

#include "data/DM1.h"
#include "security/CurrentOperator.h"
#include "transactions/CustomerLookup.h"
#include "transactions/EntryForm.h"
#include "transactions/EntryStore.h"
#include "transactions/OwedLabel.h"
#include "transactions/PaymentRadioGroup.h"
#include "ui/AmountFilter.h"
#include "ui/ChildWindow.h"
#include "ui/DBGrid.h"
#include "ui/Dialogs.h"
#include "ui/EnterChain.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace sd {

namespace {
// FormShow() loads and FormClose() stores the payment choice under this one key; the repair window
// has its own, so the two choices stay independent.
const QString kPreselectionKey = QStringLiteral("订购付款");
} // namespace

// The order matters: the tab chain, the lookup setup and the Enter chain all take widget pointers,
// so they come after the widgets are created, and m_lookup exists before its signal is connected.
Tdinggou::Tdinggou(QWidget* parent) : EntryWindow(parent) {
    setObjectName(QStringLiteral("dinggou"));
    setWindowTitle(QStringLiteral("定购录入"));
    setProperty("mdiPosition", QPoint(300, 0));
    setEntryFormFont(this);
    limitFrameButtons(this);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 4, 544, 470);
    EntryFormBuilder b(GroupBox1);

    Edit7 = b.row(0, "Edit7", QStringLiteral("客户编号"));
    Edit1 = b.row(1, "Edit1", QStringLiteral("客户名称"));
    Edit9 = b.row(2, "Edit9", QStringLiteral("联系人"), kReadOnly);
    Edit3 = b.row(3, "Edit3", QStringLiteral("电话"));
    Edit8 = b.row(4, "Edit8", QStringLiteral("手机"));
    Edit2 = b.row(5, "Edit2", QStringLiteral("地址"), kReadOnly, 300);
    Edit10 = b.row(6, "Edit10", QStringLiteral("单位税号"), kReadOnly);
    Edit4 = b.row(7, "Edit4", QStringLiteral("订购型号"));
    Edit5 = b.row(8, "Edit5", QStringLiteral("主机序列号"));
    Edit6 = b.row(9, "Edit6", QStringLiteral("价格"));
    DateTimePicker1 = b.dateRow(10, "DateTimePicker1", QStringLiteral("销售日期"));
    Edit11 = b.row(11, "Edit11", QStringLiteral("客服人员"));
    // The memo takes rows 12 and 13, so the invoice number follows at row 14.
    Memo1 = b.memoRow(12, "Memo1", QStringLiteral("备注"), 2, 300);
    Edit12 = b.row(14, "Edit12", QStringLiteral("发票号码"));
    Edit13 = b.row(15, "Edit13", QStringLiteral("利润"), kEditable, 100);
    b.unitLabel(Edit13);

    Edit7->setToolTip(QStringLiteral("输入客户编号后请回车"));
    Edit1->setToolTip(QStringLiteral("输入客户名称后请回车"));
    Edit3->setToolTip(QStringLiteral("输入客户电话后请回车"));
    Edit8->setToolTip(QStringLiteral("输入手机号后请回车"));
    Label18 = b.enterMark(0, "Label18");
    Label19 = b.enterMark(1, "Label19");
    Label20 = b.enterMark(3, "Label20");
    Label21 = b.enterMark(4, "Label21");
    BitBtn6 = b.sideButton(0, "BitBtn6", QStringLiteral("新增客户"));
    BitBtn1 = b.searchButton(1, "BitBtn1");
    BitBtn7 = b.searchButton(3, "BitBtn7");
    BitBtn8 = b.searchButton(4, "BitBtn8");
    // Beside the read-only contact row, where nothing else stands.
    LabelOwed = new OwedLabel(GroupBox1);
    LabelOwed->setGeometry(EntryFormBuilder::kMarkLeft, EntryFormBuilder::rowTop(2), 264, 22);

    RzRadioGroup2 = new PaymentRadioGroup(GroupBox1);
    RzRadioGroup2->setObjectName(QStringLiteral("RzRadioGroup2"));
    // Stands beside rows 7 to 10, starting 6 pixels above row 7.
    RzRadioGroup2->setGeometry(300, EntryFormBuilder::rowTop(7) - 6, 220, 4 * EntryFormBuilder::kRowHeight);

    BitBtn2 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(150, 482, 90, 30);
    BitBtn3 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setGeometry(320, 482, 90, 30);

    // The pick list lies over the customer rows 0 to 6. Its lower edge is 14 + rowTop(7) - 20 =
    // rowTop(7) - 6, exactly where the payment group starts, so it covers neither that group nor
    // the sale's own fields.
    PickList pick = buildPickList(GroupBox1, QRect(6, 14, 532, EntryFormBuilder::rowTop(7) - 20));
    GroupBox2 = pick.box;
    DBGridEh2 = pick.grid;
    BitBtn4 = pick.close;
    BitBtn5 = pick.add;
    setFixedSize(560, 520);

    // The tab order differs from the order on screen: the four customer fields that start a lookup
    // come first, then the ones a lookup fills.
    setTabChain(QList<QWidget*>{Edit7,
                                Edit1,
                                Edit3,
                                Edit8,
                                Edit2,
                                Edit9,
                                Edit10,
                                Edit4,
                                Edit5,
                                Edit6,
                                DateTimePicker1,
                                Edit11,
                                Memo1,
                                RzRadioGroup2->item(0),
                                RzRadioGroup2->item(1),
                                BitBtn1,
                                BitBtn6,
                                BitBtn7,
                                BitBtn8,
                                Edit12,
                                Edit13,
                                BitBtn2,
                                BitBtn3});

    AmountFilter::install(Edit6);
    AmountFilter::install(Edit13);

    CustomerLookup::Setup setup;
    // The edits are told apart by position alone: number, name, contact, phone, mobile, address,
    // tax number. BitBtn2Click() lists the customer's texts in the same order; swapping two of
    // them would compile and mix up the data.
    setup.edits = {Edit7, Edit1, Edit9, Edit3, Edit8, Edit2, Edit10};
    // This class only ever disables the save button; enabling it is left to the lookup, which is
    // why it is handed over.
    setup.saveButton = BitBtn2;
    setup.nextFocus = Edit4;
    setup.pickList = GroupBox2;
    setup.grid = DBGridEh2;
    setup.notFoundText = QStringLiteral("此客户不存在！");
    setup.notFoundCaption = QStringLiteral("提示");
    setup.owed = LabelOwed;
    m_lookup = new CustomerLookup(this, setup);

    m_enter = new EnterChain(this);
    // Enter in the four customer fields runs a lookup instead of moving on. From Edit4 it walks
    // the entry fields down to the profit, and from there to the save button only while that is
    // enabled, so Enter cannot land on a button that refuses the focus.
    m_enter->onEnter(Edit7, [this] { Edit7KeyPress(); })
        .onEnter(Edit1, [this] { Edit1KeyPress(); })
        .onEnter(Edit3, [this] { Edit3KeyPress(); })
        .onEnter(Edit8, [this] { Edit8KeyPress(); })
        .chain(QList<QWidget*>{Edit4, Edit5, Edit6, DateTimePicker1, Edit11, Memo1, Edit12, Edit13})
        .link(Edit13, BitBtn2, [this] { return BitBtn2->isEnabled(); })
        .onEnter(BitBtn2, [this] { BitBtn2->click(); });

    connect(BitBtn1, &QPushButton::clicked, this, &Tdinggou::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tdinggou::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tdinggou::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tdinggou::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &Tdinggou::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &Tdinggou::BitBtn6Click);
    connect(BitBtn7, &QPushButton::clicked, this, &Tdinggou::BitBtn7Click);
    connect(BitBtn8, &QPushButton::clicked, this, &Tdinggou::BitBtn8Click);
    connect(m_lookup, &CustomerLookup::gridDoubleClicked, this, &Tdinggou::DBGridEh2DblClick);
}

Tdinggou::~Tdinggou() = default;

// Emptying the edits does not reach the owed label, which shows a customer of its own and is reset
// separately. The focus goes last to the customer number, where an entry begins.
void Tdinggou::FormShow() {
    RzRadioGroup2->loadPreselection(kPreselectionKey);
    clearEntry();
    LabelOwed->forget();
    DateTimePicker1->setDate(QDate::currentDate());
    BitBtn2->setEnabled(false);
    GroupBox2->hide();
    Edit7->setFocus();
}

// A failure to store the choice is reported but does not keep the window from closing.
void Tdinggou::FormClose() {
    QString error;
    if (!RzRadioGroup2->storePreselection(kPreselectionKey, &error))
        Dialogs::standardError(this, error);
}

// The date and the payment choice are left alone, so after a save they carry over to the next
// sale.
void Tdinggou::clearEntry() {
    for (QLineEdit* edit :
         {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11, Edit12, Edit13})
        edit->clear();
    Memo1->clear();
}

void Tdinggou::BitBtn2Click() {
    // The trimmed texts go back into the fields, so a name or price of blanks counts as missing
    // and what is saved is what the window shows.
    Edit1->setText(Edit1->text().trimmed());
    Edit6->setText(Edit6->text().trimmed());
    if (Edit1->text().isEmpty() || Edit6->text().isEmpty()) {
        Dialogs::error(this, QStringLiteral("信息不完整！"));
        return;
    }
    // The profit may be left out and is then saved as 0, unlike the price, which must be typed.
    if (Edit13->text().isEmpty())
        Edit13->setText(QStringLiteral("0"));

    SaleEntry sale;
    sale.customer = {Edit7->text(), Edit1->text(), Edit9->text(), Edit3->text(),
                     Edit8->text(), Edit2->text(), Edit10->text()};
    sale.model = Edit4->text();
    sale.serial = Edit5->text();
    sale.price = Edit6->text();
    sale.profit = Edit13->text();
    sale.invoiceNumber = Edit12->text();
    sale.serviceStaff = Edit11->text();
    sale.remark = Memo1->toPlainText();
    sale.date = DateTimePicker1->date();
    sale.paid = RzRadioGroup2->isPaid();
    sale.operatorNumber = CurrentOperator().Number;

    EntryResult result = saveSale(DM1->ADOConnection1, sale);
    // On failure nothing is cleared and the save button stays enabled, so the entry can be put
    // right and saved again.
    if (!result.ok) {
        Dialogs::standardError(this, result.error);
        return;
    }
    Dialogs::information(this, QStringLiteral("订购资料录入成功！"));
    // The number shown below comes from the sale, because Edit7 is empty from here on.
    clearEntry();
    // What the customer owes now, until the next customer is looked up.
    LabelOwed->showCustomer(sale.customer.number);
    // Without this a second press would go on from an emptied entry; a new customer has to be
    // looked up first.
    BitBtn2->setEnabled(false);
    Edit7->setFocus();
}

void Tdinggou::BitBtn3Click() {
    closeChildWindow(this);
}

// Enter in an empty number field does nothing. The other three lookups have no such check and pass
// an empty text on.
void Tdinggou::Edit7KeyPress() {
    if (Edit7->text().isEmpty())
        return;
    // Serial number, price, invoice number, profit and remark are not in this list, so what was
    // typed there outlasts a lookup by number.
    const QList<QLineEdit*> cleared = {Edit1, Edit3, Edit2, Edit4, Edit7, Edit8, Edit9, Edit10, Edit11};
    // Each pair names a field and the column that fills it. The contact comes from 身份证号 and the
    // tax number from 出生年, the same columns a correction writes them to.
    m_lookup->lookup({Edit7,
                      QStringLiteral("客户编号"),
                      {{Edit1, QStringLiteral("客户名称")},
                       {Edit2, QStringLiteral("地址")},
                       {Edit3, QStringLiteral("电话")},
                       {Edit7, QStringLiteral("客户编号")},
                       {Edit8, QStringLiteral("手机")},
                       {Edit9, QStringLiteral("身份证号")},
                       {Edit10, QStringLiteral("出生年")}},
                      cleared});
}

// Unlike the other lookups, this one also lists the invoice number Edit12 among the fields to
// clear.
void Tdinggou::Edit1KeyPress() {
    m_lookup->lookup({Edit1,
                      QStringLiteral("客户名称"),
                      {{Edit2, QStringLiteral("地址")},
                       {Edit3, QStringLiteral("电话")},
                       {Edit7, QStringLiteral("客户编号")},
                       {Edit8, QStringLiteral("手机")},
                       {Edit9, QStringLiteral("身份证号")},
                       {Edit10, QStringLiteral("出生年")}},
                      {Edit1, Edit3, Edit2, Edit4, Edit7, Edit8, Edit9, Edit10, Edit11, Edit12}});
}

// The searched field is not among the filled ones but is among those to clear; the name Edit1 is
// filled instead.
void Tdinggou::Edit3KeyPress() {
    m_lookup->lookup({Edit3,
                      QStringLiteral("电话"),
                      {{Edit2, QStringLiteral("地址")},
                       {Edit1, QStringLiteral("客户名称")},
                       {Edit7, QStringLiteral("客户编号")},
                       {Edit8, QStringLiteral("手机")},
                       {Edit9, QStringLiteral("身份证号")},
                       {Edit10, QStringLiteral("出生年")}},
                      {Edit1, Edit3, Edit2, Edit4, Edit7, Edit8, Edit9, Edit10, Edit11}});
}

// Mirrors the phone lookup with the roles of Edit3 and Edit8 exchanged.
void Tdinggou::Edit8KeyPress() {
    m_lookup->lookup({Edit8,
                      QStringLiteral("手机"),
                      {{Edit2, QStringLiteral("地址")},
                       {Edit1, QStringLiteral("客户名称")},
                       {Edit7, QStringLiteral("客户编号")},
                       {Edit3, QStringLiteral("电话")},
                       {Edit9, QStringLiteral("身份证号")},
                       {Edit10, QStringLiteral("出生年")}},
                      {Edit1, Edit3, Edit2, Edit4, Edit7, Edit8, Edit9, Edit10, Edit11}});
}

// The three search buttons hand over the same column and field as Enter in that field does, but go
// through search(), without lists of fields to fill or clear.
void Tdinggou::BitBtn1Click() {
    m_lookup->search(QStringLiteral("客户名称"), Edit1);
}
void Tdinggou::BitBtn7Click() {
    m_lookup->search(QStringLiteral("电话"), Edit3);
}
void Tdinggou::BitBtn8Click() {
    m_lookup->search(QStringLiteral("手机"), Edit8);
}
void Tdinggou::BitBtn4Click() {
    m_lookup->hidePickList();
}
// Adding from within the pick list goes through the window's own button, so both ways run the same
// code and a disabled BitBtn6 blocks both.
void Tdinggou::BitBtn5Click() {
    BitBtn6->click();
}
void Tdinggou::BitBtn6Click() {
    showAddCustomerDialog();
}
// Takes the grid's double click as relayed by m_lookup, which owns the choice and fills the
// fields.
void Tdinggou::DBGridEh2DblClick() {
    m_lookup->pick();
}

} // namespace sd
