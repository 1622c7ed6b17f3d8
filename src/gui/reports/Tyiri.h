#pragma once

#include "gui/reports/RecordSummaryWindow.h"

class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;

namespace sd {

// One day's sales, repairs and account entries at a glance.
class Tyiri : public RecordSummaryWindow {
    Q_OBJECT
public:
    explicit Tyiri(QWidget* parent = nullptr);
    ~Tyiri() override;

    QGroupBox* GroupBox4;
    QLabel* Label1;
    QDateEdit* DateTimePicker1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QGroupBox* GroupBox1;
    QGroupBox* GroupBox2;
    QGroupBox* GroupBox3;
    QLabel* LabelTakings; // the money taken on the day loaded, old debts collected included

public slots:
    void FormShow() override;
    void BitBtn1Click();
    void BitBtn2Click();
};

extern Tyiri* yiri;

} // namespace sd
