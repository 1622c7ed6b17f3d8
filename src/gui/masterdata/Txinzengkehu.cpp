/*
 * Collects the details of a new customer and stores them, one after another if wanted. Showing the
 * dialog and pressing the next button both empty the fields and then fetch a number to propose. A
 * successful save disables the save button until the fields are cleared again, so one filled form
 * is not added twice.
 */
#include "gui/masterdata/Txinzengkehu.h"

#include "core/data/DM1.h"
#include "gui/ui/Dialogs.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace sd {

Txinzengkehu* xinzengkehu = nullptr;

Txinzengkehu::Txinzengkehu(QWidget* parent)
    : CustomerDialog(QStringLiteral("xinzengkehu"), QStringLiteral("新增客户档案"), parent) {
    BitBtn3 = makeButton("BitBtn3", QStringLiteral("下一个"));
    addButtons({BitBtn1, BitBtn3, BitBtn2});
    connect(BitBtn1, &QPushButton::clicked, this, &Txinzengkehu::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Txinzengkehu::BitBtn3Click);
    // The first instance claims the global pointer and later ones leave it alone; the destructor
    // resets it only for the instance that holds it.
    if (!xinzengkehu)
        xinzengkehu = this;
}

Txinzengkehu::~Txinzengkehu() {
    if (xinzengkehu == this)
        xinzengkehu = nullptr;
}

void Txinzengkehu::clearFields() {
    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7})
        edit->clear();
    Memo1->clear();
    DateTimePicker1->setDate(QDate::currentDate());
    BitBtn1->setEnabled(true);
}

void Txinzengkehu::putNextNumber() {
    QString error;
    std::optional<qint64> number = nextCustomerNumber(DM1->ADOall, &error);
    // Both callers clear the fields first, so after a failure the number field stays empty.
    if (!number) {
        Dialogs::standardError(this, error);
        return;
    }
    Edit1->setText(QString::number(*number));
}

void Txinzengkehu::FormShow() {
    clearFields();
    putNextNumber();
    fillTownships();
    Edit2->setFocus();
}

void Txinzengkehu::BitBtn1Click() {
    if (!checkComplete())
        return;
    QString error;
    QString saved;
    if (!addCustomer(DM1->ADOConnection1, record(), &error, &saved)) {
        Dialogs::standardError(this, error);
        return;
    }
    const QString proposed = Edit1->text();
    // The shown number is only a proposal. If 57 was proposed and the record was saved as 58, the
    // field changes to 58 and the message names both.
    if (saved == proposed) {
        Dialogs::information(this, QStringLiteral("客户档案新增成功！"));
    } else {
        Edit1->setText(saved);
        Dialogs::information(this, QStringLiteral("客户档案新增成功！客户编号%1已被别的工作站使用，"
                                                  "本客户的编号为%2。")
                                       .arg(proposed, saved));
    }
    BitBtn1->setEnabled(false);
}

void Txinzengkehu::BitBtn3Click() {
    clearFields();
    putNextNumber();
    Edit2->setFocus();
}

} // namespace sd
