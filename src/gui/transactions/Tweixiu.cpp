/*
 * Takes in one repair for a customer and saves it. The constructor builds the form and wires keys,
 * focus and buttons; FormShow then resets everything, so fillFromTicket must come after it. A
 * customer lookup fills the customer fields, entering Edit4 suggests a serial, and Edit8 follows
 * Edit4 and is what gets stored. BitBtn2Click checks the form, gathers a RepairEntry, saves it and
 * clears the form for the next customer. m_ticket is 0 unless the entry came from an intake
 * ticket, and a successful save then emits ticketClosed.
 */
#include "gui/transactions/Tweixiu.h"

#include "core/counter/Tickets.h"
#include "core/data/CustomerSearch.h"
#include "core/data/DM1.h"
#include "core/masterdata/LookupTables.h"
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

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace sd {

namespace {
// FormShow loads the payment choice and FormClose stores it under this same key, so both must keep
// using one text.
const QString kPreselectionKey = QStringLiteral("维修付款");
} // namespace

Tweixiu::Tweixiu(QWidget* parent)
    : EntryWindow(QStringLiteral("weixiu"), QStringLiteral("维修录入"), QPoint(280, 0), QRect(8, 4, 624, 470),
                  parent) {
    EntryFormBuilder b(GroupBox1);

    // The customer block must be built before its number and mobile edits are fetched below.
    buildCustomerBlock(GroupBox1, {"Edit6", "Edit7", kEditable, QStringLiteral("输入电话后请回车"), 188});
    Edit6 = customerEdits().number;
    Edit7 = customerEdits().mobile;
    Edit4 = b.row(7, "Edit4", QStringLiteral("主机序列号"));
    Edit8 = b.row(8, "Edit8", QStringLiteral("更换主机\n新序列号"));
    Edit5 = b.row(9, "Edit5", QStringLiteral("维修费"));
    DateTimePicker1 = b.dateRow(10, "DateTimePicker1", QStringLiteral("维修日期"));
    Memo1 = b.memoRow(11, "Memo1", QStringLiteral("备注"), 2, 200);
    Edit11 = b.row(13, "Edit11", QStringLiteral("发票号码"));
    Edit12 = b.row(14, "Edit12", QStringLiteral("利润"), kEditable, 100);
    b.unitLabel(Edit12);
    EditReplaced = b.row(15, "EditReplaced", QStringLiteral("被更换机器\n序列号"));

    RzRadioGroup2 = new PaymentRadioGroup(GroupBox1);
    RzRadioGroup2->setObjectName(QStringLiteral("RzRadioGroup2"));
    // The group starts beside row 9 and is four rows high. Its right edge is 300 + 150 = 450,
    // which leaves 14 pixels before the item list at 464.
    RzRadioGroup2->setGeometry(300, EntryFormBuilder::rowTop(9) - 6, 150, 4 * EntryFormBuilder::kRowHeight);

    GroupBox3 = new QGroupBox(QStringLiteral("维修项目列表"), GroupBox1);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    GroupBox3->setGeometry(464, 14, 150, 444);
    ListView1 = new QTreeWidget(GroupBox3);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(1);
    ListView1->setHeaderLabels({QStringLiteral("维修项目")});
    ListView1->setColumnWidth(0, 100);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    (new QVBoxLayout(GroupBox3))->addWidget(ListView1);

    BitBtn2 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(190, 482, 90, 30);
    BitBtn3 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setGeometry(360, 482, 90, 30);
    buildReceiptButton(QRect(470, 482, 100, 30), BitBtn2);
    LabelTicket = new QLabel(this);
    LabelTicket->setObjectName(QStringLiteral("LabelTicket"));
    LabelTicket->setGeometry(14, 482, 170, 30);

    CustomerBlock::Lookup lookup;
    // The code of this class only ever disables BitBtn2, so the lookup is handed the button along
    // with the field to go to next.
    lookup.saveButton = BitBtn2;
    lookup.nextFocus = Edit4;
    lookup.pickListWidth = 450;
    lookup.notFoundText = QStringLiteral("此客户不存在!");
    lookup.notFoundCaption = QStringLiteral("提示！");
    lookup.alsoCleared = {Edit4, Edit8};
    // The chain has to exist before attachCustomerBlock, which is given it.
    m_enter = new EnterChain(this);
    attachCustomerBlock(lookup, m_enter);
    setFixedSize(640, 520);

    setTabChain(QList<QWidget*>{Edit6,
                                Edit1,
                                Edit3,
                                Edit7,
                                Edit9,
                                Edit10,
                                Edit2,
                                Edit4,
                                Edit8,
                                Edit5,
                                DateTimePicker1,
                                Memo1,
                                ListView1,
                                BitBtn1,
                                BitBtn6,
                                BitBtn7,
                                BitBtn8,
                                Edit11,
                                RzRadioGroup2->item(0),
                                RzRadioGroup2->item(1),
                                Edit12,
                                EditReplaced,
                                BitBtn2,
                                BitBtn3,
                                BtnReceipt});

    // The filter looks at key presses, so text set by code, like the "0" that BitBtn2Click puts
    // into Edit12, does not go through it.
    AmountFilter::install(Edit5);
    AmountFilter::install(Edit12);

    // Enter in Edit6 or Edit7 runs a lookup instead of moving on. From Edit12 it goes straight to
    // the save button, provided that is enabled, so EditReplaced is reached by Tab or mouse.
    m_enter->onEnter(Edit6, [this] { Edit6KeyPress(); })
        .onEnter(Edit7, [this] { Edit7KeyPress(); })
        .chain(QList<QWidget*>{Edit4, Edit8, Edit5, DateTimePicker1, Memo1, Edit11, Edit12})
        .link(Edit12, BitBtn2, [this] { return BitBtn2->isEnabled(); })
        .onEnter(BitBtn2, [this] { BitBtn2->click(); });

    // textChanged also fires for setText and clear, so a suggested serial, a ticket's serial and
    // the clearing of the form reach Edit8 as typing does.
    connect(Edit4, &QLineEdit::textChanged, this, &Tweixiu::Edit4Change);
    // The application reports focus changes of all its windows, so focusChanged has to sort out
    // its own. The connection is kept because the destructor must cut it early.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this,
                                [this](QWidget*, QWidget* now) { focusChanged(now); });
    connect(BitBtn2, &QPushButton::clicked, this, &Tweixiu::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tweixiu::BitBtn3Click);
}

// Qt would drop the connection by itself only in ~QObject, which is after ~QWidget has deleted the
// fields and after m_lastFocus is gone.
Tweixiu::~Tweixiu() {
    // Deleting the fields moves the focus; this window must not hear of it any more.
    disconnect(m_focusConnection);
}

// The suggestion runs when the focus moves into Edit4 from another field of this window; the
// focus coming back with the window (after a message box or another window) is no entry.
void Tweixiu::focusChanged(QWidget* now) {
    // now is null when the application loses the focus, and isAncestorOf is false for a message
    // box, even one with this window as parent. Both leave m_lastFocus alone, so Edit4, message
    // box, Edit4 counts as never having left.
    if (!now || !isAncestorOf(now))
        return;
    // m_lastFocus is updated before Edit4Enter runs, because an error box opened there moves the
    // focus and brings it back. By then the last field is already Edit4 and the suggestion does
    // not start again.
    QWidget* previous = m_lastFocus;
    m_lastFocus = now;
    if (now == Edit4 && previous != Edit4)
        Edit4Enter();
}

// clearEntry leaves the date, the owed label and the payment choice alone, so they are set here
// separately. Reloading the items also drops old ticks.
void Tweixiu::FormShow() {
    RzRadioGroup2->loadPreselection(kPreselectionKey);
    loadRepairItems();
    clearEntry();
    LabelOwed->forget();
    DateTimePicker1->setDate(QDate::currentDate());
    GroupBox2->hide();
    BitBtn2->setEnabled(false);
    forgetReceipt();
    Edit6->setFocus();
}

// A failed store is only reported; it does not keep the window open.
void Tweixiu::FormClose() {
    QString error;
    if (!RzRadioGroup2->storePreselection(kPreselectionKey, &error))
        Dialogs::standardError(this, error);
}

// The list is emptied first, so after a failed load it stays empty and BitBtn2Click refuses to
// save for want of a ticked item.
void Tweixiu::loadRepairItems() {
    ListView1->clear();
    QStringList items;
    QString error;
    // Without sd:: the name would find this member function, which takes no arguments.
    if (!sd::loadRepairItems(DM1->ADOall, &items, &error)) {
        Dialogs::standardError(this, error);
        return;
    }
    for (const QString& name : items) {
        auto* item = new QTreeWidgetItem(ListView1, {name});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An item shows a check box only once it has a check state, so Unchecked is set
        // explicitly.
        item->setCheckState(0, Qt::Unchecked);
    }
}

// The result follows the order of the list, not the order of ticking: ticking the third item and
// then the first gives first, third.
QStringList Tweixiu::tickedItems() const {
    QStringList ticked;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ListView1->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            ticked << item->text(0);
    }
    return ticked;
}

// Besides the fields this drops the link to an intake ticket, so the next save closes none. Ticks,
// date and payment choice stay; callers reset those they need to.
void Tweixiu::clearEntry() {
    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11,
                            Edit12, EditReplaced})
        edit->clear();
    Memo1->clear();
    m_ticket = 0;
    LabelTicket->clear();
}

void Tweixiu::fillFromTicket(qint64 number) {
    QString error;
    const std::optional<Ticket> ticket = loadTicket(DM1->ADOConnection1, number, &error);
    // An empty error means the ticket was not found, any other text that the query failed. Either
    // way the current entry is left as it was, since clearing starts only afterwards.
    if (!ticket) {
        if (error.isEmpty())
            Dialogs::error(this, QStringLiteral("接修单%1已不存在！").arg(number));
        else
            Dialogs::standardError(this, error);
        return;
    }
    // The order matters: clearEntry zeroes m_ticket, so the number is set after it, and the serial
    // is written after the lookup, whose alsoCleared list names Edit4 and Edit8.
    clearEntry();
    Edit6->setText(QString::number(ticket->customerNumber));
    m_customer->lookupByNumber();
    // The machine that came in, not the one of the customer's sale: no suggestion when the focus
    // reaches Edit4 with the window.
    Edit4->setText(ticket->serial);
    m_lastFocus = Edit4;
    Memo1->setPlainText(ticket->fault);
    m_ticket = number;
    LabelTicket->setText(QStringLiteral("接修单号：%1").arg(number));
}

// Without a customer number nothing is suggested. The number is checked before toLongLong, which
// would turn unreadable text into 0. A successful load replaces whatever Edit4 held, and through
// Edit4Change also Edit8.
void Tweixiu::Edit4Enter() {
    const QString number = Edit6->text();
    if (number.isEmpty())
        return;
    if (QString problem = customerNumberError(number); !problem.isEmpty()) {
        Dialogs::standardError(this, problem);
        return;
    }
    QString serial;
    QString error;
    if (!loadSaleSerial(DM1->ADOall, number.toLongLong(), &serial, &error)) {
        Dialogs::standardError(this, error);
        return;
    }
    Edit4->setText(serial);
}

void Tweixiu::Edit4Change() {
    Edit8->setText(Edit4->text());
}

void Tweixiu::BitBtn2Click() {
    Edit1->setText(Edit1->text().trimmed());
    Edit5->setText(Edit5->text().trimmed());
    // Only the name and the fee are required here, and both are trimmed first, so a field of
    // blanks counts as empty.
    if (Edit1->text().isEmpty() || Edit5->text().isEmpty()) {
        Dialogs::error(this, QStringLiteral("信息不完整！"));
        return;
    }
    const QStringList ticked = tickedItems();
    if (ticked.isEmpty()) {
        Dialogs::error(this, QStringLiteral("请选择维修项目！"));
        return;
    }
    if (Edit12->text().isEmpty())
        Edit12->setText(QStringLiteral("0"));

    RepairEntry repair;
    repair.customer = {Edit6->text(), Edit1->text(), Edit9->text(), Edit3->text(),
                       Edit7->text(), Edit2->text(), Edit10->text()};
    repair.items = repairItemsText(ticked);
    // The stored serial is that of Edit8, which may have been edited after Edit4 filled it.
    repair.serial = Edit8->text();
    repair.fee = Edit5->text();
    repair.profit = Edit12->text();
    repair.invoiceNumber = Edit11->text();
    repair.remark = Memo1->toPlainText();
    repair.date = DateTimePicker1->date();
    repair.paid = RzRadioGroup2->isPaid();
    repair.operatorNumber = CurrentOperator().Number;
    repair.replacedSerial = EditReplaced->text().trimmed();
    repair.ticket = m_ticket;

    EntryResult result = saveRepair(DM1->ADOConnection1, repair);
    // After a failed save the form keeps its contents, ticks and ticket, so the user can correct
    // and save again.
    if (!showEntryOutcome(this, result))
        return;
    receiptReady(RecordKind::Repair, result.number);
    Dialogs::information(this, QStringLiteral("维修资料录入成功！"));
    if (repair.ticket != 0)
        emit ticketClosed(repair.ticket);
    // From here on only the copies in repair hold the customer number and the ticket, as
    // clearEntry empties Edit6 and m_ticket.
    clearEntry();
    // What the customer owes now, until the next customer is looked up.
    LabelOwed->showCustomer(repair.customer.number);
    DateTimePicker1->setDate(QDate::currentDate());
    BitBtn2->setEnabled(false);
    Edit6->setFocus();
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        ListView1->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
}

// Closes the surrounding work area frame too, which would otherwise stay behind empty.
void Tweixiu::BitBtn3Click() {
    closeChildWindow(this);
}

void Tweixiu::Edit6KeyPress() {
    m_customer->lookupByNumber();
}
void Tweixiu::Edit7KeyPress() {
    m_customer->lookupByMobile();
}

} // namespace sd
