#pragma once

#include <QString>

namespace sd {

class IniFile;

// The paper the counter's slips (intake slips and receipts) print on, chosen in the print settings:
// an A4 sheet holding the shop's and the customer's copy, or a receipt printer's roll, one copy.
enum class SlipPaper { A4, Receipt };
inline const QString kSlipPaperKey = QStringLiteral("接修单纸张");
inline const QString kSlipPaperA4 = QStringLiteral("A4");
inline const QString kSlipPaperReceipt = QStringLiteral("小票");
// A4 unless `ini` says receipt paper.
SlipPaper readSlipPaper(const IniFile& ini);

} // namespace sd
