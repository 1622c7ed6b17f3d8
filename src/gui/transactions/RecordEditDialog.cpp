/*
 * Edits one stored record: it copies the row into input fields, then parses the typed texts and
 * saves them. A derived dialog names the three middle fields and supplies BitBtn1Click, which is
 * expected to gather the input with texts() and pass it to save(). openRecord() must succeed
 * before the dialog is run, since it sets the id and the row snapshot that save() hands on. The
 * dialog object can be reused for one record after another, as each opening overwrites the fields.
 */
#include "gui/transactions/RecordEditDialog.h"

#include "core/data/DM1.h"
#include "core/data/Query.h"
#include "gui/ui/Dialogs.h"
#include "gui/ui/EnterChain.h"
#include "widgets/DialogFrame.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sd {

// Builds the form in two passes: first all the widgets, then the rows in screen order. The middle
// rows find their edits by object name, so the edits must already exist and be named.
RecordEditDialog::RecordEditDialog(const char* objectName, const QString& caption, RecordKind kind,
                                   const QList<Row>& middle, const QString& dateCaption, QWidget* parent)
    : QDialog(parent), m_kind(kind) {
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(caption);
    setDialogFrame(this, TitleButtons::Close);
    setModal(true);

    Edit7 = makeEdit("Edit7");
    Edit1 = makeEdit("Edit1");
    Edit1->setToolTip(QStringLiteral("输入客户名称后请回车"));
    Edit9 = makeEdit("Edit9");
    Edit3 = makeEdit("Edit3");
    Edit8 = makeEdit("Edit8");
    Edit2 = makeEdit("Edit2");
    Edit10 = makeEdit("Edit10");
    Edit4 = makeEdit("Edit4");
    Edit5 = makeEdit("Edit5");
    Edit6 = makeEdit("Edit6");
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Tab leaves the remark instead of inserting a tab character, which keeps the keyboard path
    // through the form unbroken.
    Memo1->setTabChangesFocus(true);
    Memo1->setFixedHeight(60);
    Edit11 = makeEdit("Edit11");
    Edit12 = makeEdit("Edit12");
    BitBtn1 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // In a dialog, Enter in a line edit would press an auto-default button. Turning that off
    // leaves Enter to the EnterChain.
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);

    auto* grid = new QGridLayout;
    int line = 0;
    // Appends one row and moves on to the next grid line, so the order of the calls is the order
    // on screen. The unit label is added only when there is one.
    auto addRow = [&](const QString& label, QWidget* field, const QString& unit = {}) {
        grid->addWidget(new QLabel(label, this), line, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(field, line, 1);
        if (!unit.isEmpty())
            grid->addWidget(new QLabel(unit, this), line, 2);
        ++line;
    };
    addRow(QStringLiteral("客户编号"), Edit7);
    addRow(QStringLiteral("客户名称"), Edit1);
    addRow(QStringLiteral("联系人"), Edit9);
    addRow(QStringLiteral("电话"), Edit3);
    addRow(QStringLiteral("手机"), Edit8);
    addRow(QStringLiteral("地址"), Edit2);
    addRow(QStringLiteral("单位税号"), Edit10);
    QList<QWidget*> middleFields;
    for (const Row& row : middle) {
        // The name has to be that of an edit made above; any other gives null, which the row and
        // the later filling could not use. The pair stored next is what openRecord() fills from.
        auto* field = findChild<QLineEdit*>(QString::fromLatin1(row.name));
        m_middleColumns << qMakePair(field, row.column);
        middleFields << field;
        addRow(row.caption, field, row.unit);
    }
    addRow(dateCaption, DateTimePicker1);
    addRow(QStringLiteral("备注"), Memo1);
    addRow(QStringLiteral("发票号码"), Edit11);
    addRow(QStringLiteral("利润"), Edit12, QStringLiteral("元"));
    grid->setColumnMinimumWidth(1, 260);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // Ties the dialog to its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The middle fields enter in the caller's order, so Tab and Enter follow the screen. With
    // three of them the list has 7 + 3 + 5 = 15 widgets and the loop links 14 neighbouring pairs.
    QList<QWidget*> order = {Edit7, Edit1, Edit9, Edit3, Edit8, Edit2, Edit10};
    order << middleFields;
    order << QList<QWidget*>{DateTimePicker1, Memo1, Edit11, Edit12, BitBtn1};
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
    (new EnterChain(this))->chain(order).onEnter(BitBtn1, [this] { BitBtn1->click(); });

    connect(BitBtn1, &QPushButton::clicked, this, &RecordEditDialog::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &RecordEditDialog::BitBtn2Click);
}

QLineEdit* RecordEditDialog::makeEdit(const char* name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// Loads the current row. All checks come before the first assignment, so a refused row leaves the
// id, snapshot and fields of the previous record untouched.
bool RecordEditDialog::openRecord(Query* records) {
    if (!records || records->currentRow() < 0)
        return false;
    const QString dateText = records->fieldText(QStringLiteral("日期"));
    QDate date = QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
    // A date stored with a time fails the strict format, so its first ten characters are tried:
    // "2024-03-05 00:00:00" becomes "2024-03-05".
    if (!date.isValid())
        date = QDate::fromString(dateText.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) {
        Dialogs::standardError(this, QStringLiteral("'") + dateText + QStringLiteral("'不是有效的日期"));
        return false;
    }
    m_id = records->fieldValue(QStringLiteral("id")).toLongLong();
    m_shown = records->shownRow();
    Edit7->setText(records->fieldText(QStringLiteral("客户编号")));
    Edit1->setText(records->fieldText(QStringLiteral("客户名称")));
    // The column names differ from the labels on screen: 身份证号 feeds the field labelled 联系人, and
    // further down 出生年 feeds the one labelled 单位税号.
    Edit9->setText(records->fieldText(QStringLiteral("身份证号")));
    Edit3->setText(records->fieldText(QStringLiteral("电话")));
    Edit8->setText(records->fieldText(QStringLiteral("手机")));
    Edit2->setText(records->fieldText(QStringLiteral("地址")));
    Edit10->setText(records->fieldText(QStringLiteral("出生年")));
    for (const auto& [field, column] : m_middleColumns)
        field->setText(records->fieldText(column));
    DateTimePicker1->setDate(date);
    Memo1->setPlainText(records->fieldText(QStringLiteral("备注")));
    Edit11->setText(records->fieldText(QStringLiteral("发票号码")));
    Edit12->setText(records->fieldText(QStringLiteral("利润")));
    Edit7->setFocus();
    return true;
}

void RecordEditDialog::BitBtn2Click() {
    reject();
}

// Collects the raw input without checking it; parsing happens in save(). The caller says which
// edits hold model, serial and amount, because their roles among Edit4 to Edit6 vary by dialog.
RecordTexts RecordEditDialog::texts(QLineEdit* model, QLineEdit* serial, QLineEdit* amount,
                                    const QString& amountLabel) const {
    RecordTexts t;
    t.customerNumber = Edit7->text();
    t.customerName = Edit1->text();
    t.contact = Edit9->text();
    t.phone = Edit3->text();
    t.mobile = Edit8->text();
    t.address = Edit2->text();
    t.taxNumber = Edit10->text();
    t.model = model->text();
    t.serial = serial->text();
    t.amount = amount->text();
    t.amountLabel = amountLabel;
    t.date = DateTimePicker1->date();
    t.remark = Memo1->toPlainText();
    t.invoiceNumber = Edit11->text();
    t.profit = Edit12->text();
    return t;
}

// The conditions run in order, so input that fails to parse never reaches the database, and either
// failure leaves its text in the same error string.
void RecordEditDialog::save(const RecordTexts& texts, const QString& success) {
    RecordFields fields;
    QString error;
    if (!parseRecordFields(texts, &fields, &error) ||
        !saveRecordCorrection(DM1->ADOConnection1, m_kind, m_id, &m_shown, fields, &error)) {
        Dialogs::standardError(this, error);
        return;
    }
    Dialogs::information(this, success);
    // Accepting comes last and makes exec() return Accepted, which the correction window takes as
    // its cue to reload the row.
    accept();
}

} // namespace sd
