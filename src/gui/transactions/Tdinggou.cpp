/*
 * Builds the entry form for one sale and carries it from customer lookup to saving. Enter in the
 * number or mobile field starts a lookup in the shared customer block, which is given the save
 * button; the code here only ever disables that button. Saving copies the fields into a SaleEntry,
 * passes it to saveSale and goes on only when showEntryOutcome returns true. Showing the window
 * and a successful save both clear the fields and disable saving, so the next sale starts again at
 * the customer number.
 */
#include "gui/transactions/Tdinggou.h"

#include "core/data/DM1.h"
#include "core/security/CurrentOperator.h"
#include "core/transactions/EntryStore.h"
#include "gui/transactions/CustomerBlock.h"
#include "gui/transactions/EntryForm.h"
#include "gui/transactions/OwedLabel.h"
#include "gui/transactions/PaymentRadioGroup.h"
#include "gui/ui/AmountFilter.h"
#include "gui/ui/ChildWindow.h"
#include "gui/ui/DBGrid.h"
#include "gui/ui/Dialogs.h"
#include "gui/ui/EnterChain.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace sd {

namespace {
// FormShow loads the payment choice under this key and FormClose stores it there, so both must
// keep using the same text.
const QString kPreselectionKey = QStringLiteral("订购付款");
} // namespace

Tdinggou::Tdinggou(QWidget* parent)
    : EntryWindow(QStringLiteral("dinggou"), QStringLiteral("定购录入"), QPoint(300, 0),
                  QRect(8, 4, 544, 470), parent) {
    EntryFormBuilder b(GroupBox1);

    // Must run before the customerEdits() reads below, which fetch the number and mobile fields
    // for this class.
    buildCustomerBlock(GroupBox1, {"Edit7", "Edit8", kReadOnly, QStringLiteral("输入客户电话后请回车"), 264});
    Edit7 = customerEdits().number;
    Edit8 = customerEdits().mobile;
    Edit4 = b.row(7, "Edit4", QStringLiteral("订购型号"));
    Edit5 = b.row(8, "Edit5", QStringLiteral("主机序列号"));
    Edit6 = b.row(9, "Edit6", QStringLiteral("价格"));
    DateTimePicker1 = b.dateRow(10, "DateTimePicker1", QStringLiteral("销售日期"));
    Edit11 = b.row(11, "Edit11", QStringLiteral("客服人员"));
    // The memo takes two rows, 12 and 13, which is why the invoice number continues at row 14.
    Memo1 = b.memoRow(12, "Memo1", QStringLiteral("备注"), 2, 300);
    Edit12 = b.row(14, "Edit12", QStringLiteral("发票号码"));
    Edit13 = b.row(15, "Edit13", QStringLiteral("利润"), kEditable, 100);
    b.unitLabel(Edit13);

    RzRadioGroup2 = new PaymentRadioGroup(GroupBox1);
    RzRadioGroup2->setObjectName(QStringLiteral("RzRadioGroup2"));
    // Starts 6 pixels above row 7 and is four rows high, so it stands beside the model, serial,
    // price and date rows.
    RzRadioGroup2->setGeometry(300, EntryFormBuilder::rowTop(7) - 6, 220, 4 * EntryFormBuilder::kRowHeight);

    BitBtn2 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(150, 482, 90, 30);
    BitBtn3 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setGeometry(320, 482, 90, 30);
    buildReceiptButton(QRect(430, 482, 100, 30), BitBtn2);

    // The save button and Edit4 must already exist here, as the lookup keeps pointers to them.
    CustomerBlock::Lookup lookup;
    lookup.saveButton = BitBtn2;
    lookup.nextFocus = Edit4;
    lookup.pickListWidth = 532;
    lookup.notFoundText = QStringLiteral("此客户不存在！");
    lookup.notFoundCaption = QStringLiteral("提示");
    lookup.alsoCleared = {Edit4, Edit11};
    lookup.alsoClearedByName = {Edit12};
    lookup.numberFromRow = true;
    m_enter = new EnterChain(this);
    attachCustomerBlock(lookup, m_enter);
    setFixedSize(560, 520);

    // Tab passes the payment choices and four buttons between Memo1 and Edit12, whereas the Enter
    // chain below goes straight from Memo1 to Edit12.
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
                                BitBtn3,
                                BtnReceipt});

    AmountFilter::install(Edit6);
    AmountFilter::install(Edit13);

    // Enter in Edit7 or Edit8 runs a lookup instead of just moving on, so the plain chain begins
    // at Edit4, the field named as nextFocus. The step from Edit13 to the save button depends on
    // that button being enabled at that moment.
    m_enter->onEnter(Edit7, [this] { Edit7KeyPress(); })
        .onEnter(Edit8, [this] { Edit8KeyPress(); })
        .chain(QList<QWidget*>{Edit4, Edit5, Edit6, DateTimePicker1, Edit11, Memo1, Edit12, Edit13})
        .link(Edit13, BitBtn2, [this] { return BitBtn2->isEnabled(); })
        .onEnter(BitBtn2, [this] { BitBtn2->click(); });

    connect(BitBtn2, &QPushButton::clicked, this, &Tdinggou::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tdinggou::BitBtn3Click);
}

Tdinggou::~Tdinggou() = default;

void Tdinggou::FormShow() {
    RzRadioGroup2->loadPreselection(kPreselectionKey);
    clearEntry();
    LabelOwed->forget();
    DateTimePicker1->setDate(QDate::currentDate());
    BitBtn2->setEnabled(false);
    forgetReceipt();
    GroupBox2->hide();
    Edit7->setFocus();
}

void Tdinggou::FormClose() {
    QString error;
    if (!RzRadioGroup2->storePreselection(kPreselectionKey, &error))
        Dialogs::standardError(this, error);
}

// Leaves the date and the payment choice alone, so sales entered one after another keep both; only
// FormShow sets them again.
void Tdinggou::clearEntry() {
    for (QLineEdit* edit :
         {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11, Edit12, Edit13})
        edit->clear();
    Memo1->clear();
}

void Tdinggou::BitBtn2Click() {
    // Trimming first makes a name or price of nothing but spaces count as missing, and the trimmed
    // text is also what gets saved.
    Edit1->setText(Edit1->text().trimmed());
    Edit6->setText(Edit6->text().trimmed());
    if (Edit1->text().isEmpty() || Edit6->text().isEmpty()) {
        Dialogs::error(this, QStringLiteral("信息不完整！"));
        return;
    }
    if (Edit13->text().isEmpty())
        Edit13->setText(QStringLiteral("0"));

    SaleEntry sale;
    // Filled by position with seven texts, so two swapped fields would still compile and end up in
    // the wrong places.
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
    // On failure the fields and the save button stay as they are, so the operator can correct the
    // entry and try again.
    if (!showEntryOutcome(this, result))
        return;
    receiptReady(RecordKind::Sale, result.number);
    Dialogs::information(this, QStringLiteral("订购资料录入成功！"));
    // Empties Edit7 too; the customer number needed for the owed label is therefore taken from
    // sale, not from the field.
    clearEntry();
    // What the customer owes now, until the next customer is looked up.
    LabelOwed->showCustomer(sale.customer.number);
    // Keeps a second click from saving again with the fields now empty.
    BitBtn2->setEnabled(false);
    Edit7->setFocus();
}

void Tdinggou::BitBtn3Click() {
    closeChildWindow(this);
}

void Tdinggou::Edit7KeyPress() {
    m_customer->lookupByNumber();
}
void Tdinggou::Edit8KeyPress() {
    m_customer->lookupByMobile();
}

} // namespace sd
