#pragma once

#include "core/counter/Receipt.h"
#include "core/counter/ShopHeading.h"
#include "gui/print/Slip.h"

class QWidget;

namespace sd {

class PrintPreviewWindow;

// The slip of a receipt: 销售单 or 维修单 under the shop's name and slogan.
Slip receiptSlip(const Receipt& receipt, const ShopHeading& shop);

// Reads sale or repair `number` back from the database and opens the print preview of its
// receipt. A record deleted meanwhile, or a failed read, is told in a message box instead.
PrintPreviewWindow* previewReceipt(QWidget* parent, RecordKind kind, qint64 number);

} // namespace sd
