/*
 * Picks the writer for an ExportKind and carries its bytes to a device, a byte array or a file.
 * writeExport() sets up an ExportOutput, lets one writer fill its buffer and returns what finish()
 * reports; the tab and semicolon writers are here too. The file functions wrap this in an atomic
 * document write, and send xlsx to a writer that takes a path instead of a device.
 */
#include "gui/reports/export/ExportWriters.h"
#include "gui/reports/export/GbkEncoder.h"

#include "common/FileUtil.h"

#include <QBuffer>
#include <QFileInfo>

namespace sd {

ExportOutput::ExportOutput(QIODevice& device) : m_device(device) {
    m_buffer.reserve(kChunk + kChunk / 4);
}

void ExportOutput::flush() {
    // A short write counts as a failure. m_ok then stays false, so later calls write nothing more
    // but still empty the buffer.
    if (m_ok && !m_buffer.isEmpty())
        m_ok = m_device.write(m_buffer) == m_buffer.size();
    m_buffer.clear();
}

bool ExportOutput::finish() {
    // Needed after the last append: what the buffer still holds goes out here, and an earlier
    // failed write is reported here too.
    flush();
    return m_ok;
}

namespace {

// A line break or tab inside a value would split the row or add a column: each becomes a space.
void appendTextCell(QByteArray& out, QStringView text, GbkEncoder& gbk, QString& scratch) {
    qsizetype i = 0;
    while (i < text.size() && text[i] != u'\t' && text[i] != u'\r' && text[i] != u'\n')
        ++i;
    if (i == text.size()) {
        gbk.appendGb18030(out, text);
        return;
    }
    // The caller passes the same string for every cell, so the previous value must go first. A
    // value of a, CR LF, b, tab, c becomes "a b c": the CR is skipped and its LF gives the space.
    scratch.clear();
    for (qsizetype j = 0; j < text.size(); ++j) {
        const QChar c = text[j];
        if (c == u'\r' && j + 1 < text.size() && text[j + 1] == u'\n')
            continue; // CR LF is one break
        scratch.append(c == u'\t' || c == u'\r' || c == u'\n' ? QChar(u' ') : c);
    }
    gbk.appendGb18030(out, scratch);
}

} // namespace

// Tab between cells, CR LF between lines, nothing after the last line; GB18030, so that no
// character is lost.
void writeTextExport(const ExportTable& table, ExportOutput& output) {
    GbkEncoder& gbk = GbkEncoder::instance();
    QByteArray& out = output.buffer();
    QString scratch;
    const int lines = table.lineCount();
    for (int line = 0; line < lines; ++line) {
        if (line > 0)
            out.append("\r\n", 2);
        // Called before the line's cells are appended, so those of the last line are left for
        // finish() to send.
        output.lineDone();
        for (int c = 0; c < table.columnCount(); ++c) {
            if (c > 0)
                out.append('\t');
            appendTextCell(out, table.lineCell(line, c).text, gbk, scratch);
        }
    }
}

// Every cell quoted with inner quotes doubled, ";" between cells, CR LF between lines; GB18030.
void writeCsvExport(const ExportTable& table, ExportOutput& output) {
    GbkEncoder& gbk = GbkEncoder::instance();
    QByteArray& out = output.buffer();
    const int lines = table.lineCount();
    for (int line = 0; line < lines; ++line) {
        if (line > 0)
            out.append("\r\n", 2);
        output.lineDone();
        for (int c = 0; c < table.columnCount(); ++c) {
            if (c > 0)
                out.append(';');
            out.append('"');
            QStringView text = table.lineCell(line, c).text;
            qsizetype start = 0;
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (text[i] == u'"') {
                    // The run includes the quote itself and a second one follows, so 5" disk
                    // becomes "5"" disk". Line breaks inside a value stay as they are, within the
                    // outer quotes.
                    gbk.appendGb18030(out, text.mid(start, i + 1 - start));
                    out.append('"');
                    start = i + 1;
                }
            }
            gbk.appendGb18030(out, text.mid(start));
            out.append('"');
        }
    }
}

bool writeExport(ExportKind kind, const ExportTable& table, QIODevice& device, int* replacedCells) {
    ExportOutput out(device);
    switch (kind) {
    case ExportKind::Text:
        writeTextExport(table, out);
        break;
    case ExportKind::Csv:
        writeCsvExport(table, out);
        break;
    case ExportKind::Html:
        writeHtmlExport(table, out);
        break;
    case ExportKind::Rtf:
        writeRtfExport(table, out);
        break;
    case ExportKind::Xls:
        writeXlsExport(table, out);
        break;
    case ExportKind::Xlsx:
        return false; // written by a library that needs a path: writeExportFile
    }
    // Set before finish(), so the count is given even when the final write fails. Only the xls
    // writer raises it, once for each text cell where a character became '?'.
    if (replacedCells)
        *replacedCells = out.replacedCells;
    return out.finish();
}

// Xlsx gives an empty array, as it cannot be written to a device.
QByteArray writeExport(ExportKind kind, const ExportTable& table) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeExport(kind, table, buffer);
    return bytes;
}

bool writeExportFile(ExportKind kind, const ExportTable& table, const QString& fileName, int* replacedCells,
                     QString* error) {
    // Zeroed first because the xlsx branch does not set it.
    if (replacedCells)
        *replacedCells = 0;
    if (kind == ExportKind::Xlsx) {
        // The library's temporary files go beside the target, where the room for the file is.
        const QString folder = QFileInfo(fileName).absolutePath();
        return writeDocumentAtomicallyAt(
            fileName,
            [&](const QString& tempPath, QString* why) {
                return writeXlsxExport(table, tempPath, folder, why);
            },
            error);
    }
    return writeDocumentAtomically(
        fileName,
        [&](QIODevice& device, QString*) { return writeExport(kind, table, device, replacedCells); }, error);
}

// At least one part must arrive, or the export fails with "xlsx: no table". The first part
// supplies the title row, column widths and footer.
bool writeXlsxExportFile(const ExportParts& parts, const QString& fileName, QString* error) {
    const QString folder = QFileInfo(fileName).absolutePath();
    return writeDocumentAtomicallyAt(
        fileName,
        [&](const QString& tempPath, QString* why) { return writeXlsxExport(parts, tempPath, folder, why); },
        error);
}

} // namespace sd
