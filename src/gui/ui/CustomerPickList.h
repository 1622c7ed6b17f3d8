#pragma once

#include <QList>
#include <QString>
#include <functional>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace sd {

class DBGrid;

// The grid of customers a contains-search found, over the list every window shares (ADOQuery5):
// name, address, phone and mobile, read-only, fitted to its width.
void setUpCustomerPickGrid(DBGrid* grid);

// The hidden box that floats over a query window: that grid with a "隐藏" button under it.
struct FloatingPickList {
    QGroupBox* box;
    DBGrid* grid;
    QPushButton* hide;
};
FloatingPickList buildFloatingPickList(QWidget* window, const QString& boxName, const QString& gridName);

// Lays the box over `part`, a child of `criteria`, and at least 180 high.
void placePickListOver(QWidget* box, const QWidget* criteria, const QWidget* part);

// Runs `place` each time `window` is shown or resized, so that a floating list stays where it
// belongs.
void keepPickListPlaced(QWidget* window, std::function<void()> place);

// Runs the contains-search into the shared list and shows `box` with the focus in `grid`; shows
// the error instead when the search could not run.
bool showCustomerPickList(QWidget* window, const QString& column, const QString& pattern, bool orderByName,
                          QWidget* box, DBGrid* grid);

// An edit box and the customer column it shows.
struct CustomerBox {
    QLineEdit* edit;
    QString column;
};
// Fills each box from the picked customer, the shared list's current row (empty without one).
void fillFromPickedCustomer(const QList<CustomerBox>& boxes);

} // namespace sd
