#include "gui/transactions/PaymentRadioGroup.h"

#include "common/IniFile.h"
#include "core/transactions/EntryStore.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sd {

PaymentRadioGroup::PaymentRadioGroup(QWidget* parent) : QGroupBox(QStringLiteral("付款情况"), parent) {
    m_group = new QButtonGroup(this);
    auto* layout = new QVBoxLayout(this);
    const QString texts[2] = {kPaid, kUnpaid};
    for (int i = 0; i < 2; ++i) {
        m_items[i] = new QRadioButton(texts[i], this);
        m_items[i]->setObjectName(QStringLiteral("RzRadioGroup2Item%1").arg(i));
        m_group->addButton(m_items[i], i);
        layout->addWidget(m_items[i]);
    }
    m_items[0]->setChecked(true);
    setStyleSheet(QStringLiteral("QGroupBox { color: red; font-size: 12pt; } "
                                 "QRadioButton { color: blue; font-size: 12pt; }"));
}

int PaymentRadioGroup::itemIndex() const {
    return m_group->checkedId();
}

void PaymentRadioGroup::setItemIndex(int index) {
    if (index >= 0 && index < 2)
        m_items[index]->setChecked(true);
}

QRadioButton* PaymentRadioGroup::item(int index) const {
    return index >= 0 && index < 2 ? m_items[index] : nullptr;
}

QString PaymentRadioGroup::paymentState() const {
    return isPaid() ? kPaid : kUnpaid;
}

void PaymentRadioGroup::loadPreselection(const QString& key) {
    setItemIndex(0);
    if (settingsFile().readString(kProgramSection, key, kPaid) == kUnpaid)
        setItemIndex(1);
}

bool PaymentRadioGroup::storePreselection(const QString& key, QString* error) const {
    return settingsFile().writeString(kProgramSection, key, paymentState(), error);
}

} // namespace sd
