#pragma once

#include <QLabel>
#include <optional>

namespace sd {

struct CustomerOwed;

// "欠款 N 笔，共 X 元" for the customer an entry or arrears window has looked up; empty when that
// customer owes nothing or no customer is looked up.
class OwedLabel : public QLabel {
    Q_OBJECT
public:
    explicit OwedLabel(QWidget* parent);

    // Shows what the customer with this number owes; a text that is no whole number forgets.
    void showCustomer(const QString& number);
    // Reads the last customer's state again, e.g. after a save or a collection.
    void refresh();
    // Shows these figures, for no one customer (what a list holds).
    void showOwed(const CustomerOwed& owed);
    void forget();

private:
    void showText(const QString& shown);

    std::optional<qint64> m_number;
};

} // namespace sd
