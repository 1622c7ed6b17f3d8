#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

class QLineEdit;
class QWidget;

namespace sd {

class DBGrid;
class OwedLabel;

// Finding the customer of an entry window: exact lookups on Enter, contains-searches into the
// shared pick list (DM1->ADOQuery5, so every window showing it sees the latest search), the
// pick from that list, and the save button that only a found or picked customer enables (and any
// customer box edited by hand disables again).
class CustomerLookup : public QObject {
    Q_OBJECT
public:
    // The seven customer edits of an entry window.
    struct Edits {
        QLineEdit* number = nullptr;    // 客户编号
        QLineEdit* name = nullptr;      // 客户名称
        QLineEdit* contact = nullptr;   // 身份证号, labelled 联系人
        QLineEdit* phone = nullptr;     // 电话
        QLineEdit* mobile = nullptr;    // 手机
        QLineEdit* address = nullptr;   // 地址
        QLineEdit* taxNumber = nullptr; // 出生年, labelled 单位税号
    };

    struct Setup {
        Edits edits;
        QWidget* saveButton = nullptr;
        QWidget* nextFocus = nullptr; // the first entry field after the customer
        QWidget* pickList = nullptr;  // the group box holding the grid
        DBGrid* grid = nullptr;
        QString notFoundText;
        QString notFoundCaption;
        OwedLabel* owed = nullptr; // follows the customer found or picked
    };

    // One exact lookup: the edit typed in and the column it is compared with, the edits filled
    // from the found row (each with its column), and the edits cleared when there is none.
    struct Rule {
        QLineEdit* source = nullptr;
        QString column;
        QList<QPair<QLineEdit*, QString>> fill;
        QList<QLineEdit*> clear;
    };

    CustomerLookup(QWidget* window, const Setup& setup);

    const Edits& edits() const { return m_setup.edits; }

    // The whole text of the source edit, untrimmed, against its column. True when a customer was
    // found. A customer number that is not a whole number, or a failing statement, shows the
    // standard error box and changes nothing.
    bool lookup(const Rule& rule);
    // Customers whose `column` contains the edit's text, by name, into the pick list; shows it.
    void search(const QString& column, QLineEdit* edit);
    // Takes the pick list's current row (an empty list empties the customer edits).
    void pick();
    void hidePickList();

signals:
    // Any double-click in the pick-list grid, also on an empty list.
    void gridDoubleClicked();

private:
    QWidget* m_window;
    Setup m_setup;
};

} // namespace sd
