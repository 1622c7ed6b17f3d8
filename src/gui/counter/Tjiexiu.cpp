/*
 * Registers a machine brought in for repair and prints its slip and label. The customer block
 * fills the upper fields by lookup, the rows below describe the machine, and saving gathers both
 * into one TicketEntry for saveTicket. On success the number is kept in m_saved and the fields are
 * emptied, so both print commands load the ticket again from the database by that number. They are
 * therefore enabled only after a first save, and afterwards refer to the last ticket saved,
 * whatever is being typed.
 */
#include "gui/counter/Tjiexiu.h"

#include "common/IniFile.h"
#include "core/counter/Tickets.h"
#include "core/data/DM1.h"
#include "core/security/CurrentOperator.h"
#include "gui/counter/TicketSlip.h"
#include "gui/print/SlipPrinting.h"
#include "gui/transactions/CustomerBlock.h"
#include "gui/transactions/EntryForm.h"
#include "gui/transactions/OwedLabel.h"
#include "gui/ui/AmountFilter.h"
#include "gui/ui/ChildWindow.h"
#include "gui/ui/Dialogs.h"
#include "gui/ui/EnterChain.h"
#include "gui/ui/FirstShow.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace sd {

Tjiexiu::Tjiexiu(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("jiexiu"));
    setWindowTitle(QStringLiteral("接修登记"));
    setProperty("mdiPosition", QPoint(280, 0));
    setEntryFormFont(this);
    limitFrameButtons(this);
    // The starting state is set when the window first appears, not here, since it also moves the
    // focus.
    onFirstShow(this, [this] { FormShow(); });

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 4, 464, 414);
    m_customer = new CustomerBlock(
        this, GroupBox1,
        {"EditCustomer", "EditMobile", kEditable, QStringLiteral("输入电话后请回车"), 170, "EditName"});
    // The public Edit members are the block's own widgets, not copies. Contact and tax number have
    // no such member and are reached through edits().
    const CustomerLookup::Edits& c = m_customer->edits();
    EditCustomer = c.number;
    EditName = c.name;
    EditPhone = c.phone;
    EditMobile = c.mobile;
    EditAddress = c.address;

    EntryFormBuilder b(GroupBox1);
    EditModel = b.row(7, "EditModel", QStringLiteral("机器型号"));
    EditSerial = b.row(8, "EditSerial", QStringLiteral("主机序列号"));
    EditFault = b.row(9, "EditFault", QStringLiteral("故障"), kEditable, 360);
    EditAccessories = b.row(10, "EditAccessories", QStringLiteral("随机附件"), kEditable, 360);
    DatePromised = b.dateRow(11, "DatePromised", QStringLiteral("约定取机日期"));
    EditEstimate = b.row(12, "EditEstimate", QStringLiteral("预计费用"), kEditable, 100);
    b.unitLabel(EditEstimate);
    EditRemark = b.row(13, "EditRemark", QStringLiteral("备注"), kEditable, 360);
    // Attached to the estimate alone; the other rows take free text.
    AmountFilter::install(EditEstimate);

    auto button = [this](const char* name, const QString& text, int left) {
        auto* btn = new QPushButton(text, this);
        btn->setObjectName(QString::fromLatin1(name));
        btn->setGeometry(left, 426, 100, 30);
        return btn;
    };
    BtnSave = button("BtnSave", QStringLiteral("保存"), 16);
    BtnPrint = button("BtnPrint", QStringLiteral("打印接修单"), 128);
    BtnLabel = button("BtnLabel", QStringLiteral("打印标签"), 240);
    BtnClose = button("BtnClose", QStringLiteral("退出"), 352);

    // The block is handed the save button and the field that follows the customer, so both must
    // exist before attach is called. The code in this class only ever disables Save.
    CustomerBlock::Lookup lookup;
    lookup.saveButton = BtnSave;
    lookup.nextFocus = EditModel;
    lookup.pickListWidth = 450;
    lookup.notFoundText = QStringLiteral("此客户不存在!");
    lookup.notFoundCaption = QStringLiteral("提示！");
    m_customer->attach(lookup);
    setFixedSize(480, 466);

    // Enter in a customer field starts the lookup for that field; in the machine rows it moves
    // along the chain. The step from the remark to Save has a condition, given as a lambda so that
    // the button's state is read at that moment and not at construction.
    m_enter = new EnterChain(this);
    m_enter->onEnter(EditCustomer, [this] { m_customer->lookupByNumber(); })
        .onEnter(EditName, [this] { m_customer->lookupByName(); })
        .onEnter(EditPhone, [this] { m_customer->lookupByPhone(); })
        .onEnter(EditMobile, [this] { m_customer->lookupByMobile(); })
        .chain(QList<QWidget*>{EditModel, EditSerial, EditFault, EditAccessories, DatePromised, EditEstimate,
                               EditRemark})
        .link(EditRemark, BtnSave, [this] { return BtnSave->isEnabled(); })
        .onEnter(BtnSave, [this] { BtnSave->click(); });

    connect(m_customer->searchByNameBtn, &QPushButton::clicked, m_customer, &CustomerBlock::searchByName);
    connect(m_customer->searchByPhoneBtn, &QPushButton::clicked, m_customer, &CustomerBlock::searchByPhone);
    connect(m_customer->searchByMobileBtn, &QPushButton::clicked, m_customer, &CustomerBlock::searchByMobile);
    connect(m_customer->addCustomer, &QPushButton::clicked, this, [] { showAddCustomerDialog(); });
    connect(m_customer->pickList.close, &QPushButton::clicked, m_customer, &CustomerBlock::hidePickList);
    // Goes through the other button's click, so both ways of adding a customer share one handler.
    connect(m_customer->pickList.add, &QPushButton::clicked, m_customer->addCustomer, &QPushButton::click);
    connect(m_customer, &CustomerBlock::gridDoubleClicked, m_customer, &CustomerBlock::pick);
    connect(BtnSave, &QPushButton::clicked, this, &Tjiexiu::BtnSaveClick);
    connect(BtnPrint, &QPushButton::clicked, this, &Tjiexiu::BtnPrintClick);
    connect(BtnLabel, &QPushButton::clicked, this, &Tjiexiu::BtnLabelClick);
    connect(BtnClose, &QPushButton::clicked, this, &Tjiexiu::BtnCloseClick);
}

// Printing stays off because m_saved names no ticket until a save has succeeded.
void Tjiexiu::FormShow() {
    clearEntry();
    m_customer->owed->forget();
    m_customer->pickList.box->hide();
    BtnSave->setEnabled(false);
    BtnPrint->setEnabled(false);
    BtnLabel->setEnabled(false);
    EditCustomer->setFocus();
}

// Empties the customer and machine fields but leaves m_saved and the buttons alone, which lets
// BtnSaveClick clear the form and still offer printing.
void Tjiexiu::clearEntry() {
    const CustomerLookup::Edits& c = m_customer->edits();
    for (QLineEdit* edit : {c.number, c.name, c.contact, c.phone, c.mobile, c.address, c.taxNumber, EditModel,
                            EditSerial, EditFault, EditAccessories, EditEstimate, EditRemark})
        edit->clear();
    // A QDateEdit cannot be empty, so unless the clerk changes it the ticket is saved with today
    // as its promised date.
    DatePromised->setDate(QDate::currentDate());
}

// Needs a customer name and a fault. The name is trimmed in its field, so one made of spaces is
// refused; the fault is trimmed only for the check and handed on as typed.
void Tjiexiu::BtnSaveClick() {
    EditName->setText(EditName->text().trimmed());
    EditEstimate->setText(EditEstimate->text().trimmed());
    if (EditName->text().isEmpty() || EditFault->text().trimmed().isEmpty()) {
        Dialogs::error(this, QStringLiteral("信息不完整！"));
        return;
    }
    const CustomerLookup::Edits& c = m_customer->edits();
    TicketEntry entry;
    // Filled by position: the order must follow the members of the customer structure, or values
    // land in the wrong fields without a compile error.
    entry.customer = {c.number->text(), c.name->text(),    c.contact->text(),  c.phone->text(),
                      c.mobile->text(), c.address->text(), c.taxNumber->text()};
    entry.model = EditModel->text();
    entry.serial = EditSerial->text();
    entry.fault = EditFault->text();
    entry.accessories = EditAccessories->text();
    // Taken at the moment of saving, so a window left open past midnight records the new day.
    entry.date = QDate::currentDate();
    entry.promised = DatePromised->date();
    entry.estimate = EditEstimate->text();
    entry.remark = EditRemark->text();
    entry.operatorNumber = CurrentOperator().Number;

    // When the outcome is a failure, the method returns with the fields, the buttons and m_saved
    // untouched, so the clerk can correct the entry and save again.
    const EntryResult result = saveTicket(DM1->ADOConnection1, entry);
    if (!showEntryOutcome(this, result))
        return;
    // Replaces the earlier number: after ticket 12 is saved, both print buttons mean 12 until
    // another save succeeds.
    m_saved = result.number;
    Dialogs::information(this, QStringLiteral("接修登记成功！接修单号为%1。").arg(result.number));
    clearEntry();
    // The form is empty now; with Save off, a second click cannot enter the ticket twice.
    BtnSave->setEnabled(false);
    BtnPrint->setEnabled(true);
    BtnLabel->setEnabled(true);
    EditCustomer->setFocus();
}

namespace {

// The saved ticket as it is stored now; an error or a ticket gone is shown.
std::optional<Ticket> storedTicket(QWidget* window, qint64 number) {
    QString error;
    // No ticket and an empty error means that the query worked but found no such number; any error
    // text means that loading itself failed. Either way the message is shown here, so callers just
    // return.
    std::optional<Ticket> ticket = loadTicket(DM1->ADOConnection1, number, &error);
    if (!ticket) {
        if (error.isEmpty())
            Dialogs::error(window, QStringLiteral("接修单%1已不存在！").arg(number));
        else
            Dialogs::standardError(window, error);
    }
    return ticket;
}

} // namespace

// The fields were cleared by the save, so the slip is built from the stored ticket and shows it as
// it is now. The shop heading is read afresh too, so a changed name appears on the next slip.
void Tjiexiu::BtnPrintClick() {
    const std::optional<Ticket> ticket = storedTicket(this, m_saved);
    if (!ticket)
        return;
    previewCounterSlip(ticketSlip(*ticket, readShopHeading(settingsFile())), this);
}

void Tjiexiu::BtnLabelClick() {
    const std::optional<Ticket> ticket = storedTicket(this, m_saved);
    if (!ticket)
        return;
    // The label passes its own page setter, because it goes on 50x30 mm paper and not on the
    // slip's.
    previewSlips({ticketLabel(*ticket)}, setLabelPage, this);
}

void Tjiexiu::BtnCloseClick() {
    closeChildWindow(this);
}

} // namespace sd
