#pragma once

#include "gui/reports/export/ExportTable.h"

#include <QByteArray>

#include <functional>

class QIODevice;

namespace sd {

// The file kinds, numbered as the entries of the export save dialog.
enum class ExportKind { Text = 1, Csv = 2, Html = 3, Rtf = 4, Xls = 5, Xlsx = 6 };

// The rows an XLS sheet can hold: title row, records and footer row together.
inline constexpr int kXlsMaxLines = 65536;
// The same for an XLSX sheet.
inline constexpr int kXlsxMaxLines = 1048576;
// The lines of an XLSX sheet (title row first) its column widths are fitted on, with the footer row.
inline constexpr int kXlsxWidthSampleLines = 1000;

// A table handed over a part at a time: called with `put`, it gives each part in order, the first
// with the footer row and at least the records of the lines the widths are fitted on (or all),
// and stops once `put` returns false.
using ExportParts = std::function<void(const std::function<bool(ExportTable&&)>& put)>;

// Puts the whole file of any kind in place of `fileName` through the one file replacement
// routine; a failure leaves the old file as it was. False with `error` set on failure.
bool writeExportFile(ExportKind kind, const ExportTable& table, const QString& fileName, int* replacedCells,
                     QString* error);
// The same for XLSX with the table read while the file is written.
bool writeXlsxExportFile(const ExportParts& parts, const QString& fileName, QString* error);

// Writes the whole file of a kind but XLSX: the title row, one row per record and the footer row, texts
// in code page 936. Characters it lacks are escaped in HTML and RTF and written in GB18030 in
// text and CSV; an XLS sheet has no room for them and gets '?', and `replacedCells` counts the
// cells where that happened. False when the device refuses the bytes.
bool writeExport(ExportKind kind, const ExportTable& table, QIODevice& device, int* replacedCells = nullptr);
// The same file in memory.
QByteArray writeExport(ExportKind kind, const ExportTable& table);

// Where a writer's bytes go: gathered in a buffer that is handed to the device a piece at a
// time, so a large export never holds its whole file in memory.
class ExportOutput {
public:
    explicit ExportOutput(QIODevice& device);
    QByteArray& buffer() { return m_buffer; }
    // Called between lines: passes the buffer on once it is large.
    void lineDone() {
        if (m_buffer.size() >= kChunk)
            flush();
    }
    bool finish();

    // Cells whose text could only be written with '?' in place of some characters.
    int replacedCells = 0;

private:
    static constexpr qsizetype kChunk = 1 << 20;
    void flush();

    QIODevice& m_device;
    QByteArray m_buffer;
    bool m_ok = true;
};

void writeTextExport(const ExportTable& table, ExportOutput& out);
void writeCsvExport(const ExportTable& table, ExportOutput& out);
void writeHtmlExport(const ExportTable& table, ExportOutput& out);
void writeRtfExport(const ExportTable& table, ExportOutput& out);
void writeXlsExport(const ExportTable& table, ExportOutput& out);
// An Office Open XML workbook of one sheet written to `path`, its rows streamed through temporary
// files in `tmpdir`: texts in Unicode, numbers and money as numbers, dates as dates.
bool writeXlsxExport(const ExportTable& table, const QString& path, const QString& tmpdir, QString* error);
// The same written on a thread of its own while `parts` reads the table on the calling thread; a
// writer that fails stops the reading.
bool writeXlsxExport(const ExportParts& parts, const QString& path, const QString& tmpdir, QString* error);

} // namespace sd
