#pragma once

#include <QGroupBox>

class QButtonGroup;
class QRadioButton;

namespace sd {

// The "付款情况" choice of the entry windows: item 0 "已付款", item 1 "未付款". The choice made
// when a window closes is what the same window preselects the next time it opens.
class PaymentRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit PaymentRadioGroup(QWidget* parent = nullptr);

    int itemIndex() const;
    void setItemIndex(int index);
    QRadioButton* item(int index) const;
    // The stored text of the choice.
    QString paymentState() const;
    bool isPaid() const { return itemIndex() == 0; }

    // Selects "已付款", then "未付款" when the settings key says exactly that.
    void loadPreselection(const QString& key);
    // Writes the choice under the key; false with `error` when the settings file cannot be written.
    bool storePreselection(const QString& key, QString* error) const;

private:
    QButtonGroup* m_group;
    QRadioButton* m_items[2];
};

} // namespace sd
