#include "gui/print/SlipPrinting.h"

#include "gui/print/SlipLayout.h"
#include "gui/reports/PrintPreviewWindow.h"

#include <QPainter>
#include <QPrinter>

namespace sd {

void applySlipPageLayout(QPrinter* printer) {
    printer->setFullPage(false);
    const qreal paperWidth = printer->pageLayout().fullRect(QPageLayout::Millimeter).width();
    const qreal margin = paperWidth < 100 ? 3 : 15;
    printer->setPageMargins(QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter);
}

int paintSlips(QPrinter* printer, const Slip& slip, int copies, const std::function<bool()>& keepGoing) {
    QPainter painter;
    if (!painter.begin(printer))
        return 0;
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    const qreal pageHeight = page.height();
    const SlipLayout layout(slip, printer, page.width());
    const qreal cutRoom = layout.mm(10);
    int pages = 1;
    auto newPage = [&] {
        if ((keepGoing && !keepGoing()) || !printer->newPage())
            return false;
        ++pages;
        return true;
    };
    qreal y = 0;
    bool stopped = false;
    for (int copy = 0; copy < copies && !stopped; ++copy) {
        if (copy > 0) {
            if (y + cutRoom + layout.height() > pageHeight) {
                if (!newPage())
                    break;
                y = 0;
            } else {
                painter.save();
                painter.setPen(QPen(Qt::black, layout.mm(0.2), Qt::DashLine));
                painter.drawLine(QPointF(0, y + cutRoom / 2), QPointF(page.width(), y + cutRoom / 2));
                painter.restore();
                y += cutRoom;
            }
        }
        // Piece by piece, so that a page too short for the whole slip ends between two of them.
        int first = 0;
        while (first < layout.pieceCount()) {
            int end = first;
            const qreal top = layout.pieceTop(first);
            // A piece taller than a whole page still goes on one, cut at its foot.
            while (end < layout.pieceCount() &&
                   ((end == first && y == 0) ||
                    y + layout.pieceTop(end) + layout.pieceHeight(end) - top <= pageHeight))
                ++end;
            if (end == first) {
                if (!newPage()) {
                    stopped = true;
                    break;
                }
                y = 0;
                continue;
            }
            layout.paint(painter, QPointF(0, y), first, end);
            y += layout.pieceTop(end - 1) + layout.pieceHeight(end - 1) - top;
            first = end;
        }
    }
    painter.end();
    return pages;
}

PrintPreviewWindow* previewSlip(const Slip& slip, QWidget* parent, int copies) {
    auto* window = new PrintPreviewWindow(
        [slip, copies](QPrinter* printer, const std::function<bool()>& keepGoing) {
            return paintSlips(printer, slip, copies, keepGoing);
        },
        applySlipPageLayout, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    return window;
}

} // namespace sd
