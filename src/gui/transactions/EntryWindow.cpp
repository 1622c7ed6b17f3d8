#include "gui/transactions/EntryWindow.h"

#include "gui/print/ReceiptSlip.h"
#include "gui/ui/EnterChain.h"
#include "gui/ui/FirstShow.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace sd {

EntryWindow::EntryWindow(const QString& name, const QString& caption, QPoint position, const QRect& fields,
                         QWidget* parent)
    : QWidget(parent) {
    onFirstShow(this, [this] { FormShow(); });
    setObjectName(name);
    setWindowTitle(caption);
    setProperty("mdiPosition", position);
    setEntryFormFont(this);
    limitFrameButtons(this);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(fields);
}

void EntryWindow::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

bool EntryWindow::eventFilter(QObject* watched, QEvent* event) {
    // The save button comes on once the next record's customer is found: a new record is begun.
    if (watched == m_saveButton && event->type() == QEvent::EnabledChange && m_saveButton->isEnabled())
        forgetReceipt();
    return QWidget::eventFilter(watched, event);
}

void EntryWindow::buildReceiptButton(const QRect& geometry, QPushButton* saveButton) {
    BtnReceipt = new QPushButton(QStringLiteral("打印单据"), this);
    BtnReceipt->setObjectName(QStringLiteral("BtnReceipt"));
    BtnReceipt->setGeometry(geometry);
    BtnReceipt->setEnabled(false);
    m_saveButton = saveButton;
    m_saveButton->installEventFilter(this);
    connect(BtnReceipt, &QPushButton::clicked, this, &EntryWindow::BtnReceiptClick);
}

void EntryWindow::receiptReady(RecordKind kind, qint64 number) {
    m_receipt = {kind, number};
    BtnReceipt->setEnabled(true);
}

void EntryWindow::forgetReceipt() {
    m_receipt.reset();
    BtnReceipt->setEnabled(false);
}

void EntryWindow::BtnReceiptClick() {
    if (m_receipt)
        previewReceipt(this, m_receipt->first, m_receipt->second);
}

void EntryWindow::buildCustomerBlock(QGroupBox* box, const CustomerBlock::Layout& layout) {
    m_customer = new CustomerBlock(this, box, layout);
    const CustomerLookup::Edits& customer = m_customer->edits();
    Edit1 = customer.name;
    Edit9 = customer.contact;
    Edit3 = customer.phone;
    Edit2 = customer.address;
    Edit10 = customer.taxNumber;
    Label18 = m_customer->enterMarks[0];
    Label19 = m_customer->enterMarks[1];
    Label20 = m_customer->enterMarks[2];
    Label21 = m_customer->enterMarks[3];
    BitBtn6 = m_customer->addCustomer;
    BitBtn1 = m_customer->searchByNameBtn;
    BitBtn7 = m_customer->searchByPhoneBtn;
    BitBtn8 = m_customer->searchByMobileBtn;
    LabelOwed = m_customer->owed;
}

void EntryWindow::attachCustomerBlock(const CustomerBlock::Lookup& lookup, EnterChain* enter) {
    m_customer->attach(lookup);
    GroupBox2 = m_customer->pickList.box;
    DBGridEh2 = m_customer->pickList.grid;
    BitBtn4 = m_customer->pickList.close;
    BitBtn5 = m_customer->pickList.add;

    enter->onEnter(Edit1, [this] { Edit1KeyPress(); }).onEnter(Edit3, [this] { Edit3KeyPress(); });
    connect(BitBtn1, &QPushButton::clicked, this, &EntryWindow::BitBtn1Click);
    connect(BitBtn4, &QPushButton::clicked, this, &EntryWindow::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &EntryWindow::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &EntryWindow::BitBtn6Click);
    connect(BitBtn7, &QPushButton::clicked, this, &EntryWindow::BitBtn7Click);
    connect(BitBtn8, &QPushButton::clicked, this, &EntryWindow::BitBtn8Click);
    connect(m_customer, &CustomerBlock::gridDoubleClicked, this, &EntryWindow::DBGridEh2DblClick);
}

void EntryWindow::Edit1KeyPress() {
    m_customer->lookupByName();
}
void EntryWindow::Edit3KeyPress() {
    m_customer->lookupByPhone();
}
void EntryWindow::BitBtn1Click() {
    m_customer->searchByName();
}
void EntryWindow::BitBtn7Click() {
    m_customer->searchByPhone();
}
void EntryWindow::BitBtn8Click() {
    m_customer->searchByMobile();
}
void EntryWindow::BitBtn4Click() {
    m_customer->hidePickList();
}
void EntryWindow::BitBtn5Click() {
    BitBtn6->click();
}
void EntryWindow::BitBtn6Click() {
    showAddCustomerDialog();
}
void EntryWindow::DBGridEh2DblClick() {
    m_customer->pick();
}

} // namespace sd
