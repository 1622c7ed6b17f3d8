#pragma once

#include <QWidget>

class QDateEdit;
class QLabel;
class QPushButton;

namespace sd {

// The history purge window: deletes the sales, repairs, account entries and payments dated
// before a chosen day.
class Tzhengli : public QWidget {
    Q_OBJECT
public:
    explicit Tzhengli(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QDateEdit* DateTimePicker1;
    QLabel* Label3;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

public slots:
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
};

} // namespace sd
