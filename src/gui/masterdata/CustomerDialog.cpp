/*
 * Builds the customer form shared by the add and edit dialogs and moves its fields to and from a
 * CustomerRecord. A derived class implements FormShow, which showEvent calls at each opening, and
 * has to call addButtons once, because only that call puts the group box and buttons into a
 * layout. The township and village boxes are loaded through the shared ADOall query, and a pick in
 * either one writes into the address field. Nothing is saved here; the click of BitBtn1 is left
 * for the derived class to connect.
 */
#include "gui/masterdata/CustomerDialog.h"

#include "core/data/DM1.h"
#include "gui/ui/Dialogs.h"
#include "gui/ui/EnterChain.h"
#include "widgets/DialogFrame.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace sd {

namespace {

// The parent owns the new widget, so no one has to delete it.
template <class T> T* named(QWidget* parent, const char* name) {
    auto* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

CustomerDialog::CustomerDialog(const QString& objectName, const QString& caption, QWidget* parent)
    : QDialog(parent) {
    setObjectName(objectName);
    setWindowTitle(caption);
    setModal(true);
    setDialogFrame(this, TitleButtons::Close);

    GroupBox1 = named<QGroupBox>(this, "GroupBox1");
    Edit1 = named<QLineEdit>(GroupBox1, "Edit1");
    Edit1->setReadOnly(true);
    Edit2 = named<QLineEdit>(GroupBox1, "Edit2");
    Edit6 = named<QLineEdit>(GroupBox1, "Edit6");
    Edit4 = named<QLineEdit>(GroupBox1, "Edit4");
    Edit5 = named<QLineEdit>(GroupBox1, "Edit5");
    Edit3 = named<QLineEdit>(GroupBox1, "Edit3");
    ComboBox1 = named<QComboBox>(GroupBox1, "ComboBox1");
    ComboBox2 = named<QComboBox>(GroupBox1, "ComboBox2");
    ComboBox1->setMinimumContentsLength(8);
    ComboBox2->setMinimumContentsLength(8);
    Edit7 = named<QLineEdit>(GroupBox1, "Edit7");
    DateTimePicker1 = named<QDateEdit>(GroupBox1, "DateTimePicker1");
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setDate(QDate::currentDate());
    Memo1 = named<QPlainTextEdit>(GroupBox1, "Memo1");
    Memo1->setTabChangesFocus(true);
    // Room for four lines of the current font plus 12 pixels; a line spacing of 16 gives a height
    // of 76.
    Memo1->setFixedHeight(Memo1->fontMetrics().lineSpacing() * 4 + 12);

    auto* grid = new QGridLayout(GroupBox1);
    auto label = [this](const QString& text) { return new QLabel(text, GroupBox1); };
    int row = 0;
    // The field spans the three columns right of its caption. The row counter is captured by
    // reference and moves on with each call; the township row, which holds two captions and two
    // boxes, is placed by hand and has to advance it itself.
    auto addRow = [&](const QString& caption, QWidget* field) {
        grid->addWidget(label(caption), row, 0, Qt::AlignRight);
        grid->addWidget(field, row, 1, 1, 3);
        ++row;
    };
    addRow(QStringLiteral("客户编号"), Edit1);
    addRow(QStringLiteral("客户名称"), Edit2);
    addRow(QStringLiteral("联系人"), Edit6);
    addRow(QStringLiteral("电话"), Edit4);
    addRow(QStringLiteral("手机"), Edit5);
    addRow(QStringLiteral("地址"), Edit3);
    grid->addWidget(label(QStringLiteral("选择乡镇")), row, 0, Qt::AlignRight);
    grid->addWidget(ComboBox1, row, 1);
    grid->addWidget(label(QStringLiteral("选择村庄")), row, 2, Qt::AlignRight);
    grid->addWidget(ComboBox2, row, 3);
    ++row;
    addRow(QStringLiteral("单位税号"), Edit7);
    addRow(QStringLiteral("起用日期"), DateTimePicker1);
    grid->addWidget(label(QStringLiteral("备注")), row, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(Memo1, row, 1, 1, 3);
    grid->setColumnMinimumWidth(1, 120);
    grid->setColumnMinimumWidth(3, 120);

    BitBtn1 = makeButton("BitBtn1", QStringLiteral("保存"));
    BitBtn2 = makeButton("BitBtn2", QStringLiteral("退出"));
    connect(BitBtn2, &QPushButton::clicked, this, &CustomerDialog::BitBtn2Click);
    // The activated signal is sent for a pick by the user, not for changes made in code. Filling
    // the boxes therefore leaves the address as it is.
    connect(ComboBox1, &QComboBox::activated, this, &CustomerDialog::ComboBox1Select);
    connect(ComboBox2, &QComboBox::activated, this, &CustomerDialog::ComboBox2Select);

    // This is the order on the form, not that of the numbers in the names. The two boxes are left
    // out, so Enter goes from the address straight to the tax number, while Tab reaches them after
    // the remark.
    const QList<QWidget*> chain = {Edit1, Edit2, Edit6, Edit4, Edit5, Edit3, Edit7, DateTimePicker1, Memo1};
    m_enter = new EnterChain(this);
    m_enter->chain(chain);
    // Reached by Tab, the focused 保存 saves on Enter too.
    m_enter->onEnter(BitBtn1, [this] { BitBtn1->click(); });
    for (int i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain[i], chain[i + 1]);
    setTabOrder(Memo1, ComboBox1);
    setTabOrder(ComboBox1, ComboBox2);
}

// Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a line edit would
// then press one of them.
QPushButton* CustomerDialog::makeButton(const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    // Enter belongs to the field chain, never to a button.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// Installs the dialog's only layout, so it is to be called once, after the buttons are made. The
// fixed size constraint makes the dialog follow its contents and keeps the user from resizing it.
// Tab order continues from ComboBox2, where the constructor left off.
void CustomerDialog::addButtons(const QList<QPushButton*>& buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons) {
        row->addWidget(b);
        row->addStretch();
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    QWidget* last = ComboBox2;
    for (QPushButton* b : buttons) {
        setTabOrder(last, b);
        last = b;
    }
}

// The numbers of the edits do not follow the form: Edit3 is the address and Edit6 the contact.
// setRecord has to keep the same pairing, or an edit would save values into the wrong fields.
CustomerRecord CustomerDialog::record() const {
    CustomerRecord c;
    c.number = Edit1->text();
    c.name = Edit2->text();
    c.address = Edit3->text();
    c.phone = Edit4->text();
    c.mobile = Edit5->text();
    c.contact = Edit6->text();
    c.taxNumber = Edit7->text();
    c.startDate = DateTimePicker1->date();
    c.remark = Memo1->toPlainText();
    return c;
}

// Leaves the township and village boxes alone, since the record holds only the composed address.
// An invalid start date is ignored by QDateEdit, which then keeps the date it had.
void CustomerDialog::setRecord(const CustomerRecord& c) {
    Edit1->setText(c.number);
    Edit2->setText(c.name);
    Edit3->setText(c.address);
    Edit4->setText(c.phone);
    Edit5->setText(c.mobile);
    Edit6->setText(c.contact);
    Edit7->setText(c.taxNumber);
    DateTimePicker1->setDate(c.startDate);
    Memo1->setPlainText(c.remark);
}

// Both boxes are cleared first, so a failed load leaves them empty instead of showing old entries.
// The names are copied into a list before fillVillages uses the same query again. Selecting the
// first entry in code sends no activated signal, so its villages have to be loaded explicitly.
void CustomerDialog::fillTownships() {
    ComboBox1->clear();
    ComboBox2->clear();
    QStringList townships;
    QString error;
    if (!loadTownships(DM1->ADOall, &townships, &error)) {
        Dialogs::standardError(this, error);
        return;
    }
    ComboBox1->addItems(townships);
    if (townships.isEmpty())
        return;
    ComboBox1->setCurrentIndex(0);
    fillVillages(townships.first());
}

void CustomerDialog::fillVillages(const QString& township) {
    ComboBox2->clear();
    QStringList villages;
    QString error;
    if (!loadVillages(DM1->ADOall, township, &villages, &error)) {
        Dialogs::standardError(this, error);
        return;
    }
    ComboBox2->addItems(villages);
    if (!villages.isEmpty())
        ComboBox2->setCurrentIndex(0);
}

// A township starts the address anew, replacing whatever was in the field, and ComboBox2Select
// then appends the village: picking A and then B gives AB. The first village is only preselected
// and enters the address once the user picks it.
void CustomerDialog::ComboBox1Select(int index) {
    QString township = ComboBox1->itemText(index);
    Edit3->setText(township);
    fillVillages(township);
}

void CustomerDialog::ComboBox2Select(int index) {
    Edit3->setText(Edit3->text() + ComboBox2->itemText(index));
}

void CustomerDialog::BitBtn2Click() {
    reject();
}

// Only the number and the name are required. The message is shown here, so a caller just has to
// stop on false.
bool CustomerDialog::checkComplete() {
    if (!Edit1->text().isEmpty() && !Edit2->text().isEmpty())
        return true;
    Dialogs::error(this, QStringLiteral("信息不完整！"));
    return false;
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored. Running FormShow for those could reset a form the user is still filling in.
void CustomerDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

} // namespace sd
