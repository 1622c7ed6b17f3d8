/*
 * Connects the customer criteria to the windows derived from this one. Enter in a box clicks that
 * box's button; the number's button runs the exact search here and then loadCustomerNumber(),
 * while exactSearch() serves the other fields and ends in loadMatching(). A double click in the
 * pick list fills the boxes and calls customerPicked(). A derived window calls
 * buildContainsSearch() before buildPickList(), because the latter connects the find button that
 * the former sets.
 */
#include "gui/reports/CustomerQueryWindow.h"

#include "gui/reports/ExportGridToFile.h"
#include "gui/ui/DBGrid.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace sd {

CustomerQueryWindow::CustomerQueryWindow(const QString& name, const QString& caption, QSize size,
                                         QPoint position, const std::array<QString, 5>& okNames,
                                         QWidget* parent)
    : ReportWindow(name, caption, size, position, parent), SaveDialog1(makeExportSaveDialog()) {
    GroupBox1 = new QGroupBox(QStringLiteral("客户基本信息"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    // The criteria object is a QObject child of this window, so Qt deletes it together with the
    // window.
    m_criteria = new CustomerCriteria(this, GroupBox1, okNames);
    using C = CustomerCriteria;
    Edit4 = m_criteria->edit(C::Number);
    Edit1 = m_criteria->edit(C::Name);
    Edit3 = m_criteria->edit(C::Phone);
    Edit6 = m_criteria->edit(C::Mobile);
    Edit2 = m_criteria->edit(C::Address);
    // Only the number's button gets a member and a connection in this class; the other four are
    // reached through m_criteria->ok().
    BitBtn1 = m_criteria->ok(C::Number);
}

QGroupBox* CustomerQueryWindow::buildContainsSearch(const QString& groupName) {
    m_criteria->buildContainsSearch(groupName);
    ComboBox1 = m_criteria->search.combo;
    Label5 = m_criteria->search.label;
    Edit5 = m_criteria->search.pattern;
    BitBtn7 = m_criteria->search.find;
    return m_criteria->search.group;
}

void CustomerQueryWindow::buildPickList() {
    m_criteria->buildPickList();
    GroupBox5 = m_criteria->pickList.box;
    DBGridEh4 = m_criteria->pickList.grid;
    BitBtn8 = m_criteria->pickList.hide;

    // The connections wait until here because the pick list's grid and hide button exist only now.
    connect(Edit4, &QLineEdit::returnPressed, this, &CustomerQueryWindow::Edit4KeyPress);
    connect(Edit1, &QLineEdit::returnPressed, this, &CustomerQueryWindow::Edit1KeyPress);
    connect(Edit3, &QLineEdit::returnPressed, this, &CustomerQueryWindow::Edit3KeyPress);
    connect(Edit6, &QLineEdit::returnPressed, this, &CustomerQueryWindow::Edit6KeyPress);
    connect(Edit2, &QLineEdit::returnPressed, this, &CustomerQueryWindow::Edit2KeyPress);
    connect(BitBtn1, &QPushButton::clicked, this, &CustomerQueryWindow::BitBtn1Click);
    connect(BitBtn7, &QPushButton::clicked, this, &CustomerQueryWindow::BitBtn7Click);
    connect(BitBtn8, &QPushButton::clicked, this, &CustomerQueryWindow::BitBtn8Click);
    connect(DBGridEh4, &DBGrid::doubleClicked, this, &CustomerQueryWindow::DBGridEh4DblClick);
}

// Clicking the button instead of calling the search runs whatever is connected to it, and a
// disabled button ignores Enter as it ignores the mouse.
void CustomerQueryWindow::Edit4KeyPress() {
    m_criteria->ok(CustomerCriteria::Number)->click();
}
void CustomerQueryWindow::Edit1KeyPress() {
    m_criteria->ok(CustomerCriteria::Name)->click();
}
void CustomerQueryWindow::Edit3KeyPress() {
    m_criteria->ok(CustomerCriteria::Phone)->click();
}
void CustomerQueryWindow::Edit6KeyPress() {
    m_criteria->ok(CustomerCriteria::Mobile)->click();
}
void CustomerQueryWindow::Edit2KeyPress() {
    m_criteria->ok(CustomerCriteria::Address)->click();
}

void CustomerQueryWindow::BitBtn1Click() {
    if (m_criteria->exact(CustomerCriteria::Number))
        loadCustomerNumber();
}

void CustomerQueryWindow::exactSearch(CustomerCriteria::Field field) {
    // The text is read again after the search; exact() does not pass the searched box on for
    // filling or emptying.
    if (m_criteria->exact(field))
        loadMatching(field, m_criteria->edit(field)->text());
}

void CustomerQueryWindow::BitBtn7Click() {
    m_criteria->containsSearch();
}

void CustomerQueryWindow::DBGridEh4DblClick() {
    // The boxes are filled first, so customerPicked() can read the chosen customer from them.
    m_criteria->pick();
    customerPicked();
}

void CustomerQueryWindow::BitBtn8Click() {
    m_criteria->hidePickList();
}

} // namespace sd
