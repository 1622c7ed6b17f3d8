#pragma once

#include "core/counter/SlipPaper.h"
#include "gui/print/Slip.h"

#include <functional>

class QPageSize;
class QPrinter;
class QWidget;

namespace sd {

class PrintPreviewWindow;

// Margins that suit the printer's paper: narrow on a receipt roll, wider on a sheet. The paper
// itself stays the printer's.
void applySlipPageLayout(QPrinter* printer);

// Puts `paper` in the printer, upright, with the margins that suit it.
void setSlipPage(QPrinter* printer, const QPageSize& paper);
// The paper of the print settings: an A4 sheet, or an 80 mm receipt roll.
void setSlipPage(QPrinter* printer, SlipPaper paper);

// The copies of `slip` handed out on `paper`: on A4 the shop's and the customer's, named in their
// titles; on a receipt roll the one the customer takes.
QList<Slip> slipCopies(const Slip& slip, SlipPaper paper);

// Paints the slips one under another across the full width of the printer's page, a dashed cut
// line between two of them; a slip that no longer fits starts a new page, and one taller than a
// page goes on over the next. `keepGoing` is asked after each page. Returns the pages painted.
int paintSlips(QPrinter* printer, const QList<Slip>& slips, const std::function<bool()>& keepGoing = {});
// `copies` of the one slip.
int paintSlips(QPrinter* printer, const Slip& slip, int copies = 1,
               const std::function<bool()>& keepGoing = {});

// The print preview ("打印预览") of the slips on a page `setPage` sets up, modal to the application;
// it frees itself when closed. A paper then chosen in its page setup is kept.
PrintPreviewWindow* previewSlips(const QList<Slip>& slips, std::function<void(QPrinter*)> setPage,
                                 QWidget* parent);
// The preview of a slip handed over the counter, in the copies and on the paper the print settings
// choose.
PrintPreviewWindow* previewCounterSlip(const Slip& slip, QWidget* parent);

} // namespace sd
