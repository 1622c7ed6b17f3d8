/*
 * Binds a print component to its grid and title, with a QObject parent owning it.
 */
#include "reports/PrintDBGridEh.h"

#include "ui/DBGrid.h"

namespace sd {

PrintDBGridEh::PrintDBGridEh(DBGrid* grid, const QString& title, QObject* parent)
    : QObject(parent), m_grid(grid), m_title(title) {}

void PrintDBGridEh::Preview(QWidget* parent) {
    Q_UNUSED(parent);
}

} // namespace sd
