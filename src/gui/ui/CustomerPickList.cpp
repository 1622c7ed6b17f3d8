/*
 * Shows customers found by a search in a box floating over a window and copies the chosen one into
 * edits. The search fills DM1->ADOQuery5, the grid displays it through DataSource5, and
 * fillFromPickedCustomer reads its current row. As that query is shared, another search replaces
 * the list, so the pick must be read before one runs.
 */
#include "gui/ui/CustomerPickList.h"

#include "core/data/CustomerSearch.h"
#include "core/data/DM1.h"
#include "gui/ui/DBGrid.h"
#include "gui/ui/Dialogs.h"

#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace sd {

void setUpCustomerPickGrid(DBGrid* grid) {
    grid->setDataSource(DM1->DataSource5);
    QList<GridColumn> columns;
    for (const QString& field :
         {QStringLiteral("客户名称"), QStringLiteral("地址"), QStringLiteral("电话"), QStringLiteral("手机")})
        columns << GridColumn(field, field);
    grid->setColumns(columns);
    grid->setReadOnly(true);
    grid->setAutoFitColWidths(true);
}

FloatingPickList buildFloatingPickList(QWidget* window, const QString& boxName, const QString& gridName) {
    FloatingPickList p;
    p.box = new QGroupBox(QStringLiteral("符合查找条件的客户列表，请双击要选中的客户"), window);
    p.box->setObjectName(boxName);
    // The box lies over other widgets, which would show through without a filled background.
    p.box->setAutoFillBackground(true);
    p.grid = new DBGrid(p.box);
    p.grid->setObjectName(gridName);
    setUpCustomerPickGrid(p.grid);
    p.hide = new QPushButton(QStringLiteral("隐藏"), p.box);
    p.hide->setObjectName(QStringLiteral("BitBtn8"));
    // In a dialog an auto-default button could be pressed by Enter.
    p.hide->setAutoDefault(false);
    auto* layout = new QVBoxLayout(p.box);
    layout->addWidget(p.grid, 1);
    layout->addWidget(p.hide, 0, Qt::AlignRight);
    p.box->hide();
    return p;
}

// The part's position is relative to criteria, so both left edges are added: 8 and 100 give 108.
// This fits only when box and criteria have the same parent.
void placePickListOver(QWidget* box, const QWidget* criteria, const QWidget* part) {
    const QRect top = criteria->geometry();
    const QRect right = part->geometry();
    box->setGeometry(top.left() + right.left(), top.top(), right.width(), std::max(top.height(), 180));
    box->raise();
}

namespace {
// Watches its parent window and returns false, so the window still handles the events itself.
class PickListPlacer : public QObject {
public:
    PickListPlacer(QWidget* window, std::function<void()> place)
        : QObject(window), m_place(std::move(place)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::Resize)
            m_place();
        return false;
    }

private:
    std::function<void()> m_place;
};
} // namespace

void keepPickListPlaced(QWidget* window, std::function<void()> place) {
    // No pointer is kept, because the window owns the placer and deletes it.
    new PickListPlacer(window, std::move(place));
}

bool showCustomerPickList(QWidget* window, const QString& column, const QString& pattern, bool orderByName,
                          QWidget* box, DBGrid* grid) {
    QString error;
    // If the search fails, the box stays as it was, shown or hidden.
    if (!openCustomersContaining(DM1->ADOQuery5, column, pattern, orderByName, &error)) {
        Dialogs::standardError(window, error);
        return false;
    }
    box->show();
    box->raise();
    grid->view()->setFocus(Qt::OtherFocusReason);
    return true;
}

void fillFromPickedCustomer(const QList<CustomerBox>& boxes) {
    // The picked row is whatever row the shared query stands on, so the grid's selection must
    // already have reached it.
    const Query* pick = DM1->ADOQuery5;
    for (const CustomerBox& b : boxes)
        b.edit->setText(pick->fieldText(b.column));
}

} // namespace sd
