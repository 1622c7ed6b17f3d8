#pragma once

#include "gui/reports/ReportWidgets.h"

#include <QObject>
#include <QString>
#include <array>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace sd {

// The customer criteria of the query windows (customer history, payments): the number, name,
// phone, mobile and address boxes (Edit4, Edit1, Edit3, Edit6, Edit2), each with its "确定"
// button, the "模糊查找" group and the pick list floating over the upper right. What the window
// loads for the customer found is the window's business.
class CustomerCriteria : public QObject {
    Q_OBJECT
public:
    enum Field { Number, Name, Phone, Mobile, Address };

    // The five boxes and then their buttons, named in field order, in `box`.
    CustomerCriteria(QWidget* window, QGroupBox* box, const std::array<QString, 5>& buttonNames);

    QLineEdit* edit(Field field) const { return m_edits[field]; }
    QPushButton* ok(Field field) const { return m_buttons[field]; }
    // The 客户信息 column a field is compared with.
    static QString column(Field field);

    // Built where the window's creation order puts them: the pick list last, over everything.
    void buildContainsSearch(const QString& groupName);
    void buildPickList();
    ContainsSearch search{};
    FloatingPickList pickList{};

    // The exact search on the field's whole text: fills the other boxes from the customer found,
    // or says there is none and empties them and the pattern. False when there is nothing to
    // load: an empty number, or a lookup that could not run (its error shown).
    bool exact(Field field);
    // The contains-search of the combo's column into the pick list.
    void containsSearch();
    // Fills the five boxes from the pick list's current row (empty without one) and hides it.
    void pick();
    void hidePickList();
    void clearBoxes();

private:
    QWidget* m_window;
    std::array<QLineEdit*, 5> m_edits{};
    std::array<QPushButton*, 5> m_buttons{};
};

} // namespace sd
