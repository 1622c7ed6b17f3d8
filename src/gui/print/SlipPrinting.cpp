/*
 * Paints slips on a printer's pages and shows them in a preview window. previewCounterSlip reads
 * the paper from the settings, makes the copies and passes them with a page setup to previewSlips,
 * whose window is given paintSlips to draw with. paintSlips measures the page as it finds it and
 * lays the slips out to that width, so paper and margins must be set before it runs.
 */
#include "gui/print/SlipPrinting.h"

#include "common/IniFile.h"
#include "gui/print/SlipLayout.h"
#include "gui/reports/PrintPreviewWindow.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <memory>
#include <vector>

namespace sd {

namespace {

// A receipt printer's roll: 80 mm wide; a page long enough for an intake slip.
const QSizeF kReceiptPaperMm(80, 140);

} // namespace

void applySlipPageLayout(QPrinter* printer) {
    // With full page off, the painter's origin is the corner inside the margins, which lets
    // paintSlips start at zero.
    printer->setFullPage(false);
    // The full sheet is measured, so margins already set do not sway the choice. An 80 mm roll
    // gets 3 mm a side and keeps 74 mm; A4 gets 15 mm and keeps 180 mm.
    const qreal paperWidth = printer->pageLayout().fullRect(QPageLayout::Millimeter).width();
    const qreal margin = paperWidth < 100 ? 3 : 15;
    printer->setPageMargins(QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter);
}

void setSlipPage(QPrinter* printer, const QPageSize& paper) {
    printer->setPageSize(paper);
    printer->setPageOrientation(QPageLayout::Portrait);
    // Margins come last because they are chosen from the paper just set.
    applySlipPageLayout(printer);
}

void setSlipPage(QPrinter* printer, SlipPaper paper) {
    setSlipPage(printer, paper == SlipPaper::A4 ? QPageSize(QPageSize::A4)
                                                : QPageSize(kReceiptPaperMm, QPageSize::Millimeter, QString(),
                                                            QPageSize::ExactMatch));
}

QList<Slip> slipCopies(const Slip& slip, SlipPaper paper) {
    if (paper == SlipPaper::Receipt)
        return {slip};
    QList<Slip> copies;
    for (const QString& copy : {QStringLiteral("本店联"), QStringLiteral("客户联")}) {
        copies.append(slip);
        // The title is built from the original slip, so 销售单 becomes 销售单（本店联） on one copy and
        // 销售单（客户联） on the other.
        copies.back().title = QStringLiteral("%1（%2）").arg(slip.title, copy);
    }
    return copies;
}

int paintSlips(QPrinter* printer, const Slip& slip, int copies, const std::function<bool()>& keepGoing) {
    // A negative count is raised to zero, since a list cannot be built with a negative size.
    return paintSlips(printer, QList<Slip>(std::max(copies, 0), slip), keepGoing);
}

int paintSlips(QPrinter* printer, const QList<Slip>& slips, const std::function<bool()>& keepGoing) {
    QPainter painter;
    if (!painter.begin(printer))
        return 0;
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    const qreal pageHeight = page.height();
    std::vector<std::unique_ptr<SlipLayout>> layouts;
    for (const Slip& slip : slips)
        layouts.push_back(std::make_unique<SlipLayout>(slip, printer, page.width()));
    const qreal cutRoom = layouts.empty() ? 0 : layouts.front()->mm(10);
    // A printer that has begun already stands on its first page, so the count starts at one.
    int pages = 1;
    auto newPage = [&] {
        // keepGoing is asked first, so a refusal leaves no fresh blank page behind. An empty
        // keepGoing counts as consent.
        if ((keepGoing && !keepGoing()) || !printer->newPage())
            return false;
        ++pages;
        return true;
    };
    qreal y = 0;
    bool stopped = false;
    for (size_t copy = 0; copy < layouts.size() && !stopped; ++copy) {
        const SlipLayout& layout = *layouts[copy];
        if (copy > 0) {
            // On a page 134 mm high with the last slip ending at 60, one of 60 mm fits: the cut
            // line goes at 65 and the slip starts at 70. One of 70 mm would reach 140 and moves to
            // a new page.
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
            // Nothing fitted below what is already on the page, so the same piece is tried again
            // on a new one. There y is zero and the first piece is accepted whatever its height,
            // so the loop always moves on.
            if (end == first) {
                if (!newPage()) {
                    stopped = true;
                    break;
                }
                y = 0;
                continue;
            }
            layout.paint(painter, QPointF(0, y), first, end);
            // Moves down by the height just painted, from the top of the first piece to the foot
            // of the last.
            y += layout.pieceTop(end - 1) + layout.pieceHeight(end - 1) - top;
            first = end;
        }
    }
    painter.end();
    return pages;
}

PrintPreviewWindow* previewSlips(const QList<Slip>& slips, std::function<void(QPrinter*)> setPage,
                                 QWidget* parent) {
    // The page is set up once; after the page setup only the margins follow the paper chosen there.
    auto pageLayout = [setPage = std::move(setPage), first = true](QPrinter* printer) mutable {
        // Without a setPage function even the first call sets only the margins, on the paper the
        // printer already has.
        if (first && setPage)
            setPage(printer);
        else
            applySlipPageLayout(printer);
        first = false;
    };
    auto* window = new PrintPreviewWindow(
        [slips](QPrinter* printer, const std::function<bool()>& keepGoing) {
            // The slips are captured by copy, because the window paints after previewSlips has
            // returned.
            return paintSlips(printer, slips, keepGoing);
        },
        std::move(pageLayout), parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    // show() returns at once, and the window deletes itself on closing, so the returned pointer
    // must not be used after that.
    window->show();
    return window;
}

PrintPreviewWindow* previewCounterSlip(const Slip& slip, QWidget* parent) {
    const SlipPaper paper = readSlipPaper(settingsFile());
    return previewSlips(
        slipCopies(slip, paper), [paper](QPrinter* printer) { setSlipPage(printer, paper); }, parent);
}

} // namespace sd
