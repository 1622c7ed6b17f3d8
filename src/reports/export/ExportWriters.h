#pragma once

#include "reports/export/ExportTable.h"

#include <QByteArray>

namespace sd {

// The five file kinds, numbered as the entries of the export save dialog.
enum class ExportKind { Text = 1, Csv = 2, Html = 3, Rtf = 4, Xls = 5 };

// The rows an XLS sheet can hold: title row, records and footer row together.
inline constexpr int kXlsMaxLines = 65536;

// Each writer gives the whole file: the title row, one row per record and the footer row,
// texts in code page 936.
QByteArray writeTextExport(const ExportTable& table);
QByteArray writeCsvExport(const ExportTable& table);
QByteArray writeHtmlExport(const ExportTable& table);
QByteArray writeRtfExport(const ExportTable& table);
QByteArray writeXlsExport(const ExportTable& table);
QByteArray writeExport(ExportKind kind, const ExportTable& table);

} // namespace sd
