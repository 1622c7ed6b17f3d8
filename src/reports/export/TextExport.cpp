/*
 * Writes the tab-separated and the CSV export, and picks the writer for a given export kind. Both
 * writers walk the table line by line and cell by cell, appending code page 936 bytes to one
 * buffer through the shared GbkEncoder.
 */
#include "reports/export/ExportWriters.h"
#include "reports/export/GbkEncoder.h"

namespace sd {

namespace {

// A guess of 12 bytes a cell, used only to reserve memory; longer texts still fit because the
// buffer grows. 1000 lines of 8 columns reserve 96000 bytes. The cast comes first so that the
// product is not computed in int.
qsizetype estimateSize(const ExportTable& table) {
    return static_cast<qsizetype>(table.lineCount()) * table.columnCount() * 12;
}

} // namespace

// Tab between cells, CR LF between lines, nothing after the last line.
QByteArray writeTextExport(const ExportTable& table) {
    GbkEncoder& gbk = GbkEncoder::instance();
    QByteArray out;
    out.reserve(estimateSize(table));
    const int lines = table.lineCount();
    for (int line = 0; line < lines; ++line) {
        if (line > 0)
            out.append("\r\n", 2);
        for (int c = 0; c < table.columnCount(); ++c) {
            if (c > 0)
                out.append('\t');
            gbk.append(out, table.lineCell(line, c).text);
        }
    }
    return out;
}

// Every cell quoted with inner quotes doubled, ";" between cells, CR LF between lines.
QByteArray writeCsvExport(const ExportTable& table) {
    GbkEncoder& gbk = GbkEncoder::instance();
    QByteArray out;
    // A quarter more for the quotes and separators.
    out.reserve(estimateSize(table) + estimateSize(table) / 4);
    const int lines = table.lineCount();
    for (int line = 0; line < lines; ++line) {
        if (line > 0)
            out.append("\r\n", 2);
        for (int c = 0; c < table.columnCount(); ++c) {
            if (c > 0)
                out.append(';');
            out.append('"');
            QStringView text = table.lineCell(line, c).text;
            qsizetype start = 0;
            for (qsizetype i = 0; i < text.size(); ++i) {
                // Each piece is copied up to and including its quote, then a second quote is
                // added. The text a"b is written as a", then ", then b, which inside the outer
                // quotes gives "a""b".
                if (text[i] == u'"') {
                    gbk.append(out, text.mid(start, i + 1 - start));
                    out.append('"');
                    start = i + 1;
                }
            }
            // The rest after the last quote, or the whole text when it has none.
            gbk.append(out, text.mid(start));
            out.append('"');
        }
    }
    return out;
}

// Xls leaves the switch and is handled by the last return, so any value without a case of its own
// also gives an XLS file.
QByteArray writeExport(ExportKind kind, const ExportTable& table) {
    switch (kind) {
    case ExportKind::Text:
        return writeTextExport(table);
    case ExportKind::Csv:
        return writeCsvExport(table);
    case ExportKind::Html:
        return writeHtmlExport(table);
    case ExportKind::Rtf:
        return writeRtfExport(table);
    case ExportKind::Xls:
        break;
    }
    return writeXlsExport(table);
}

} // namespace sd
