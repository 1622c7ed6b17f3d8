/*
 * Declares the payment window: search boxes, their buttons, the payment grid and the floating pick
 * list, with one slot for each user action. The widget members are plain pointers that do not own
 * their widgets; Qt deletes a child together with its parent.
 */
#pragma once

#include "reports/CustomerCriteria.h"
#include "reports/ReportWidgets.h"
#include "ui/Dialogs.h"

// Forward declarations are enough here because the members are only pointers; code that calls into
// these widgets has to include their headers.
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sd {

class DBGrid;
class PrintDBGridEh;

// The money received: one customer's payments, or every payment by date.
class Tjiaokuanjilu : public ReportWindow {
    Q_OBJECT
public:
    explicit Tjiaokuanjilu(QWidget* parent = nullptr);
    ~Tjiaokuanjilu() override;

    QGroupBox* GroupBox1;
    QLineEdit* Edit4;
    QLineEdit* Edit1;
    QLineEdit* Edit3;
    QLineEdit* Edit6;
    QLineEdit* Edit2;
    QPushButton* BitBtn1;
    QPushButton* BitBtn4;
    QPushButton* BitBtn5;
    QPushButton* BitBtn9;
    QPushButton* BitBtn6;
    QGroupBox* GroupBox4;
    QComboBox* ComboBox1;
    QLabel* Label5;
    QLineEdit* Edit5;
    QPushButton* BitBtn7;
    QPushButton* BitBtn3;
    QPushButton* BitBtn2;
    QGroupBox* GroupBox2;
    DBGrid* DBGridEh1;
    QGroupBox* GroupBox5;
    DBGrid* DBGridEh4;
    QPushButton* BitBtn8;
    QDateEdit* DateFrom;
    QDateEdit* DateTo;
    QPushButton* BtnPeriod; // the payments of every customer in the period
    QPushButton* BtnPrint;
    // Held by value, so this header needs the full type from Dialogs.h.
    Dialogs::FileDialog SaveDialog1;
    PrintDBGridEh* PrintDBGridEh1;

public slots:
    // Called by ReportWindow::showEvent, not by a signal.
    void FormShow() override;
    void Edit4KeyPress();
    void Edit1KeyPress();
    void Edit3KeyPress();
    void Edit6KeyPress();
    void Edit2KeyPress();
    void BitBtn1Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn9Click();
    void BitBtn6Click();
    void BitBtn7Click();
    void DBGridEh4DblClick();
    void BitBtn8Click();
    void BitBtn3Click();
    void DBGridEh1DblClick();
    void BitBtn2Click();
    void BtnPeriodClick();
    void BtnPrintClick();

protected:
private:
    void exactSearch(CustomerCriteria::Field field);
    // Takes the number as text, straight from the edit box, and converts it itself.
    void loadPaymentsOf(const QString& number);

    CustomerCriteria* m_criteria;
};

// Null while no such window exists, so test it before use.
extern Tjiaokuanjilu* jiaokuanjilu;

} // namespace sd
