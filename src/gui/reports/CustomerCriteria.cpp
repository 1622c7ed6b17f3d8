/*
 * Finds a customer in two ways and shows the result in five boxes. exact() looks up one box's text
 * and lets the lookup fill the others; containsSearch() lists matches in the floating pick list,
 * from which pick() copies the chosen row back. Boxes and buttons are indexed by Field. Both build
 * methods must run first: exact() reads search.pattern, and containsSearch() reads search and
 * pickList.
 */
#include "gui/reports/CustomerCriteria.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace sd {

namespace {
// The Field values double as indexes into m_edits, m_buttons and buttonNames, so they have to stay
// 0 to 4 without gaps.
constexpr std::array<CustomerCriteria::Field, 5> kFields = {CustomerCriteria::Number, CustomerCriteria::Name,
                                                            CustomerCriteria::Phone, CustomerCriteria::Mobile,
                                                            CustomerCriteria::Address};
} // namespace

CustomerCriteria::CustomerCriteria(QWidget* window, QGroupBox* box, const std::array<QString, 5>& buttonNames)
    : QObject(window), m_window(window) {
    m_edits[Number] = makeReportEdit(QStringLiteral("Edit4"), box, QStringLiteral("输入客户编号后请回车"));
    m_edits[Name] = makeReportEdit(QStringLiteral("Edit1"), box, QStringLiteral("输入客户名称后请回车"));
    m_edits[Phone] = makeReportEdit(QStringLiteral("Edit3"), box, QStringLiteral("输入电话后请回车"));
    m_edits[Mobile] = makeReportEdit(QStringLiteral("Edit6"), box);
    m_edits[Address] = makeReportEdit(QStringLiteral("Edit2"), box);
    for (Field f : kFields)
        m_buttons[f] = makeReportButton(buttonNames[f], QStringLiteral("确定"), box);
}

QString CustomerCriteria::column(Field field) {
    switch (field) {
    case Number:
        return QStringLiteral("客户编号");
    case Name:
        return QStringLiteral("客户名称");
    case Phone:
        return QStringLiteral("电话");
    case Mobile:
        return QStringLiteral("手机");
    case Address:
        return QStringLiteral("地址");
    }
    return {};
}

void CustomerCriteria::buildContainsSearch(const QString& groupName) {
    search = makeContainsSearch(groupName, m_window);
}

void CustomerCriteria::buildPickList() {
    pickList = buildFloatingPickList(m_window, QStringLiteral("GroupBox5"), QStringLiteral("DBGridEh4"));
    QWidget* box = pickList.box;
    QWidget* window = m_window;
    placePickListTopRight(box, window);
    // The callback captures the two widgets and not this object, so placing the list again needs
    // nothing from CustomerCriteria.
    keepPickListPlaced(window, [box, window] { placePickListTopRight(box, window); });
}

bool CustomerCriteria::exact(Field field) {
    const QString text = m_edits[field]->text();
    // Only an empty number stops here; an empty name, phone, mobile or address goes on to the
    // lookup.
    if (field == Number && text.isEmpty())
        return false;
    QList<CustomerBox> fills;
    // The searched box is in neither list. For Phone, fills holds number, name, mobile and
    // address, and empties holds those four after the pattern box.
    QList<QLineEdit*> empties{search.pattern};
    for (Field other : kFields) {
        if (other == field)
            continue;
        fills.append({m_edits[other], column(other)});
        empties.append(m_edits[other]);
    }
    return showCustomerExact(m_window, column(field), text, fills, empties);
}

void CustomerCriteria::containsSearch() {
    const QString column = search.combo->currentText();
    // The combo's text is used as a column name, so anything but one of the offered items ends the
    // search without a message.
    if (!customerSearchItems().contains(column))
        return;
    showCustomerPickList(m_window, column, search.pattern->text(), false, pickList.box, pickList.grid);
}

void CustomerCriteria::pick() {
    QList<CustomerBox> boxes;
    for (Field f : kFields)
        boxes.append({m_edits[f], column(f)});
    fillFromPickedCustomer(boxes);
    hidePickList();
}

void CustomerCriteria::hidePickList() {
    pickList.box->hide();
}

void CustomerCriteria::clearBoxes() {
    for (QLineEdit* e : m_edits)
        e->clear();
}

} // namespace sd
