#pragma once

#include "gui/print/Slip.h"

#include <functional>

class QPrinter;
class QWidget;

namespace sd {

class PrintPreviewWindow;

// Margins that suit the printer's paper: narrow on a receipt roll, wider on a sheet. The paper
// itself stays the printer's.
void applySlipPageLayout(QPrinter* printer);

// Paints `copies` of the slip one under another across the full width of the printer's page, a
// dashed cut line between two copies; a copy that no longer fits starts a new page, and one taller
// than a page goes on over the next. `keepGoing` is asked after each page. Returns the pages painted.
int paintSlips(QPrinter* printer, const Slip& slip, int copies = 1,
               const std::function<bool()>& keepGoing = {});

// The print preview ("打印预览") of the slip, modal to the application; it frees itself when closed.
PrintPreviewWindow* previewSlip(const Slip& slip, QWidget* parent, int copies = 1);

} // namespace sd
