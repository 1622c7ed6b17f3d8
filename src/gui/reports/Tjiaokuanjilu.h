/*
 * Adds payment results to the inherited customer search: the protected overrides load the payments
 * of a customer, while the slots add searches over all payments or a period, export and printing.
 */
#pragma once

#include "gui/reports/CustomerQueryWindow.h"

class QDateEdit;
class QGroupBox;
class QPushButton;

namespace sd {

class DBGrid;
class PrintDBGridEh;

// The money received: one customer's payments, or every payment by date.
class Tjiaokuanjilu : public CustomerQueryWindow {
    Q_OBJECT
public:
    explicit Tjiaokuanjilu(QWidget* parent = nullptr);
    ~Tjiaokuanjilu() override;

    QPushButton* BitBtn4;
    QPushButton* BitBtn5;
    QPushButton* BitBtn9;
    QPushButton* BitBtn6;
    QGroupBox* GroupBox4;
    QPushButton* BitBtn3;
    QPushButton* BitBtn2;
    QGroupBox* GroupBox2;
    DBGrid* DBGridEh1;
    QDateEdit* DateFrom;
    QDateEdit* DateTo;
    QPushButton* BtnPeriod; // the payments of every customer in the period
    QPushButton* BtnPrint;
    PrintDBGridEh* PrintDBGridEh1;

public slots:
    void FormShow() override;
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn9Click();
    void BitBtn6Click();
    void BitBtn3Click();
    void DBGridEh1DblClick();
    void BitBtn2Click();
    void BtnPeriodClick();
    void BtnPrintClick();

protected:
    void loadCustomerNumber() override;
    void loadMatching(CustomerCriteria::Field field, const QString& text) override;
    void customerPicked() override;

private:
    // Shared by loadCustomerNumber and customerPicked, so both load a number in the same way.
    void loadPaymentsOf(const QString& number);
};

// Set by the constructor to the newest window; null before the first one and after the window it
// points to is destroyed.
extern Tjiaokuanjilu* jiaokuanjilu;

} // namespace sd
