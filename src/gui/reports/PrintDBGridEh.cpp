/*
 * Prints a grid or shows its preview from a snapshot, without moving the query's cursor. print()
 * sets the page layout and then paints; Preview() hands this object and the snapshot to a window.
 * paint() builds a PrintLayout for the printer's current page and paints it page by page.
 */
#include "gui/reports/PrintDBGridEh.h"

#include "gui/reports/GridSnapshot.h"
#include "gui/reports/PrintLayout.h"
#include "gui/reports/PrintPreviewWindow.h"
#include "gui/ui/DBGrid.h"

#include <QDateTime>
#include <QPainter>
#include <QPrinter>

namespace sd {

PrintDBGridEh::PrintDBGridEh(DBGrid* grid, const QString& title, QObject* parent)
    : QObject(parent), m_grid(grid), m_title(title) {}

DBGrid* PrintDBGridEh::grid() const {
    return m_grid;
}

PrintPreviewWindow* PrintDBGridEh::Preview(QWidget* parent) {
    // m_grid is a QPointer, so it is also null once the grid has been destroyed.
    if (!m_grid)
        return nullptr;
    auto table = std::make_shared<const ExportTable>(snapshotGrid(*m_grid, false));
    auto* window = new PrintPreviewWindow(this, std::move(table), parent);
    // The window deletes itself on closing, so the returned pointer must not be used after that.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    return window;
}

void PrintDBGridEh::print(QPrinter* printer) {
    if (!m_grid)
        return;
    const ExportTable table = snapshotGrid(*m_grid, false);
    // Must come before paint(), which takes the page size from the printer's layout.
    applyPageLayout(printer);
    paint(printer, table);
}

void PrintDBGridEh::applyPageLayout(QPrinter* printer) const {
    // Puts the painter's origin at the corner inside the margins, where PrintLayout starts to
    // draw.
    printer->setFullPage(false);
    if (m_settings.orientation)
        printer->setPageOrientation(*m_settings.orientation);
    const QMarginsF& cm = m_settings.marginsCm;
    // Centimetres to millimetres: a margin of 2 becomes 20.
    printer->setPageMargins(QMarginsF(cm.left() * 10, cm.top() * 10, cm.right() * 10, cm.bottom() * 10),
                            QPageLayout::Millimeter);
}

int PrintDBGridEh::paint(QPrinter* printer, const ExportTable& table,
                         const std::function<bool()>& keepGoing) const {
    QPainter painter;
    if (!painter.begin(printer))
        return 0;
    const QRectF paintRect = printer->pageLayout().paintRectPixels(printer->resolution());
    const PrintLayout layout(table, m_title, m_settings, printer, paintRect.size());
    // Taken once, so that all pages carry the same time.
    const QString printedAt = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    int painted = 0;
    for (int page = 0; page < layout.pageCount(); ++page) {
        // begin() already starts the first page, so a new one is needed only from the second on.
        if (page > 0 && !printer->newPage())
            break;
        layout.paintPage(painter, page, printedAt);
        ++painted;
        if (keepGoing && !keepGoing())
            break;
    }
    painter.end();
    return painted;
}

} // namespace sd
