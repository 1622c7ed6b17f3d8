#pragma once

#include "gui/reports/RecordSummaryWindow.h"

#include <QDate>
#include <utility>

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace sd {

enum class RecordTable;
struct TableQuery;

// Totals of sales, repairs or account entries over a period, by address, invoice and payment.
class Thuizong : public RecordSummaryWindow {
    Q_OBJECT
public:
    explicit Thuizong(QWidget* parent = nullptr);
    ~Thuizong() override;

    QGroupBox* GroupBox1;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QLineEdit* Edit1;
    ReportRadioGroup* RadioGroup2;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QGroupBox* GroupBox2;
    QDateEdit* DateTimePicker3;
    QDateEdit* DateTimePicker4;
    QLineEdit* Edit2;
    ReportRadioGroup* RadioGroup4;
    QPushButton* BitBtn4;
    QPushButton* BitBtn3;
    QGroupBox* GroupBox3;
    QDateEdit* DateTimePicker5;
    QDateEdit* DateTimePicker6;
    QLineEdit* Edit3;
    ReportRadioGroup* RadioGroup1;
    ReportRadioGroup* RadioGroup3;
    QPushButton* BitBtn6;
    QPushButton* BitBtn5;
    QPushButton* BitBtn7;
    QGroupBox* GroupBox4;

public slots:
    void FormShow() override;
    void BitBtn1Click();
    void BitBtn4Click();
    void BitBtn6Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn5Click();
    void BitBtn7Click();

private:
    // The panel's period, in order; dates picked the wrong way round are swapped in the pickers.
    std::pair<QDate, QDate> period(QDateEdit* from, QDateEdit* to);
    // Opens the table query on the summary's query and puts its grid on show.
    void showSummary(RecordTable table, const TableQuery& records);
};

extern Thuizong* huizong;

} // namespace sd
