#pragma once

#include "gui/reports/CustomerCriteria.h"
#include "gui/reports/ReportWidgets.h"
#include "gui/ui/Dialogs.h"

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sd {

class DBGrid;

// The frame of the query windows that start from one customer (history, payments): the customer
// criteria with the controls and handlers both windows name alike. What is loaded for the
// customer found is the window's.
class CustomerQueryWindow : public ReportWindow {
    Q_OBJECT
public:
    // `okNames`: the "确定" buttons of the number, name, phone, mobile and address boxes.
    CustomerQueryWindow(const QString& name, const QString& caption, QSize size, QPoint position,
                        const std::array<QString, 5>& okNames, QWidget* parent);

    QGroupBox* GroupBox1;
    QLineEdit* Edit4;
    QLineEdit* Edit1;
    QLineEdit* Edit3;
    QLineEdit* Edit6;
    QLineEdit* Edit2;
    QPushButton* BitBtn1;
    QComboBox* ComboBox1;
    QLabel* Label5;
    QLineEdit* Edit5;
    QPushButton* BitBtn7;
    QGroupBox* GroupBox5;
    DBGrid* DBGridEh4;
    QPushButton* BitBtn8;
    Dialogs::FileDialog SaveDialog1;

public slots:
    // Enter in a box clicks its "确定".
    void Edit4KeyPress();
    void Edit1KeyPress();
    void Edit3KeyPress();
    void Edit6KeyPress();
    void Edit2KeyPress();
    void BitBtn1Click();
    void BitBtn7Click();
    void DBGridEh4DblClick();
    void BitBtn8Click();

protected:
    // The "模糊查找" group under its designer name, and the pick list over everything: built where
    // the window's creation order puts them.
    QGroupBox* buildContainsSearch(const QString& groupName);
    void buildPickList();
    // The exact search by name, phone, mobile or address, then loadMatching().
    void exactSearch(CustomerCriteria::Field field);

    // The customer found by number (also when none was: the window shows what it has).
    virtual void loadCustomerNumber() = 0;
    // The records whose own copy of the customer's `field` is `text`.
    virtual void loadMatching(CustomerCriteria::Field field, const QString& text) = 0;
    // After a pick from the list has filled the boxes.
    virtual void customerPicked() = 0;

    CustomerCriteria* m_criteria;
};

} // namespace sd
