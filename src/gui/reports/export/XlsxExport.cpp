#include "gui/reports/export/ExportWriters.h"

#include "core/data/Money.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <QtEndian>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <xlsxwriter.h>
#include <zlib.h>

namespace sd {

namespace {

// The longest text a cell takes, in characters.
constexpr qsizetype kMaxCellChars = 32767;
constexpr int kMaxColumnWidth = 60;

// The width of a text in the sheet's units (digits); East Asian characters take two.
int textWidth(QStringView text) {
    int width = 0;
    for (QChar c : text)
        width += c.isLowSurrogate() ? 0 : c.unicode() >= 0x1100 ? 2 : 1;
    return width;
}

// A stored date, yyyy-mm-dd; invalid for any other text. Cheaper than QDate::fromString, which
// would be called for every record.
QDate parseDate(QStringView text) {
    if (text.size() != 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return {};
    int parts[3] = {};
    const int starts[3] = {0, 5, 8};
    const int lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (int i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return {};
            parts[p] = parts[p] * 10 + (c - u'0');
        }
    }
    return QDate(parts[0], parts[1], parts[2]);
}

// Cuts a text the cell cannot hold, never between the halves of a surrogate pair.
QByteArray cellText(QStringView text) {
    if (text.size() > kMaxCellChars) {
        qsizetype n = kMaxCellChars;
        if (text[n - 1].isHighSurrogate())
            --n;
        text = text.first(n);
    }
    return text.toUtf8();
}

// Counts the rows and cells of a sheet read piece by piece, in one pass over its tags.
struct Tally {
    // `text` begins with the last `carry` bytes of the previous piece.
    void scan(std::string_view text, size_t carry) {
        for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
            const std::string_view tag = text.substr(at);
            if (tag.starts_with("<c ")) {
                if (at + 3 > carry)
                    ++cells;
            } else if (tag.starts_with("<row ")) {
                if (at + 5 > carry)
                    ++rows;
            }
        }
    }
    qint64 rows = 0;
    qint64 cells = 0;
};

// A file that did not come out whole: the likely cause first, for the shop; the finding itself for
// the log.
bool incomplete(const QString& path, const char* what, QString* error) {
    *error = QStringLiteral("写出的文件不完整，磁盘空间可能已满（xlsx: ") + QString::fromLatin1(what) +
             QStringLiteral(" in ") + QDir::toNativeSeparators(path) + QStringLiteral("）");
    return false;
}

// Reads the sheet back out of the finished file. The library does not notice when a write to its
// own temporary files fails (a full disk): it would pack a cut-off sheet as if all were well.
bool sheetIsWhole(const QString& path, qint64 rows, qint64 cells, QString* error) {
    auto fail = [&](const char* what) { return incomplete(path, what, error); };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail("cannot read the file");
    auto u16 = [](const QByteArray& b, qsizetype at) {
        return qFromLittleEndian<quint16>(b.constData() + at);
    };
    auto u32 = [](const QByteArray& b, qsizetype at) {
        return qFromLittleEndian<quint32>(b.constData() + at);
    };

    const qint64 tail = std::min<qint64>(file.size(), 22 + 0xFFFF);
    if (!file.seek(file.size() - tail))
        return fail("cannot read the file");
    const QByteArray end = file.read(tail);
    const qsizetype eocd = end.lastIndexOf(QByteArrayView("PK\x05\x06", 4));
    if (eocd < 0 || eocd + 22 > end.size())
        return fail("no zip directory");
    if (!file.seek(u32(end, eocd + 16)))
        return fail("no zip directory");
    const QByteArray directory = file.read(u32(end, eocd + 12));
    const QByteArray wanted("xl/worksheets/sheet1.xml");
    qint64 dataAt = -1;
    quint32 packed = 0;
    for (qsizetype at = 0; at + 46 <= directory.size();) {
        if (u32(directory, at) != 0x02014b50)
            return fail("a damaged zip directory");
        const quint16 nameLength = u16(directory, at + 28);
        if (directory.mid(at + 46, nameLength) == wanted) {
            if (u16(directory, at + 10) != Z_DEFLATED)
                return fail("an unexpected sheet compression");
            packed = u32(directory, at + 20);
            const qint64 local = u32(directory, at + 42);
            if (!file.seek(local))
                return fail("no sheet");
            const QByteArray header = file.read(30);
            if (header.size() != 30 || u32(header, 0) != 0x04034b50)
                return fail("no sheet");
            dataAt = local + 30 + u16(header, 26) + u16(header, 28);
            break;
        }
        at += 46 + nameLength + u16(directory, at + 30) + u16(directory, at + 32);
    }
    if (dataAt < 0 || !file.seek(dataAt))
        return fail("no sheet");

    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return fail("cannot unpack the sheet");
    Tally tally;
    constexpr size_t kCarry = 16; // longer than what is looked for at the end
    std::string text;             // the carry, then the latest unpacked piece
    QByteArray in;
    std::vector<char> out(1 << 20);
    int status = Z_OK;
    qint64 left = packed;
    while (status == Z_OK) {
        if (z.avail_in == 0) {
            in = file.read(std::min<qint64>(left, 1 << 20));
            if (in.isEmpty())
                break;
            left -= in.size();
            z.next_in = reinterpret_cast<Bytef*>(in.data());
            z.avail_in = static_cast<uInt>(in.size());
        }
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        status = inflate(&z, Z_NO_FLUSH);
        const size_t carry = std::min(text.size(), kCarry);
        text.erase(0, text.size() - carry);
        text.append(out.data(), out.size() - z.avail_out);
        tally.scan(text, carry);
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END)
        return fail("a damaged sheet");
    const size_t last = text.find_last_not_of("\r\n");
    constexpr std::string_view closing = "</worksheet>";
    if (last == std::string::npos || last + 1 < closing.size() ||
        std::string_view(text).substr(last + 1 - closing.size(), closing.size()) != closing ||
        tally.rows != rows || tally.cells != cells)
        return fail("a cut-off sheet");
    return true;
}

// A sheet written record by record: the title row and the column widths from the first part of
// the table, its records and those of every later part, then the first part's footer row.
class Sheet {
public:
    Sheet(const QString& path, const QString& tmpdir) : m_path(path), m_tmpdir(QFile::encodeName(tmpdir)) {
        lxw_workbook_options options{};
        // Rows go to a temporary file as they are written, so memory stays flat.
        options.constant_memory = LXW_TRUE;
        options.tmpdir = m_tmpdir.data();
        m_book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        if (!m_book)
            return;
        m_sheet = workbook_add_worksheet(m_book, nullptr);
        m_title = workbook_add_format(m_book);
        format_set_bold(m_title);
        m_money = workbook_add_format(m_book);
        format_set_num_format(m_money, "0.00");
        m_date = workbook_add_format(m_book);
        format_set_num_format(m_date, "yyyy-mm-dd");
    }
    ~Sheet() {
        if (m_book)
            workbook_close(m_book);
    }
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    bool ok() const { return m_book && m_sheet && m_error == LXW_NO_ERROR && !m_cut; }

    // The first part: it holds the footer and at least the lines the widths are fitted on.
    void begin(const ExportTable& first) {
        m_columns = first.columns();
        m_moneyColumns.assign(static_cast<size_t>(first.columnCount()), false);
        QList<ExportTable::Cell> footer;
        if (first.hasFooter()) {
            for (int c = 0; c < first.columnCount(); ++c)
                footer << first.footer(c);
        }
        m_footer.setColumns(m_columns);
        m_footer.setFooter(footer);

        const int lines = first.lineCount();
        for (int c = 0; c < first.columnCount(); ++c) {
            int width = 4;
            auto fit = [&](int line) { width = std::max(width, textWidth(first.lineCell(line, c).text)); };
            for (int line = 0; line < std::min(lines, kXlsxWidthSampleLines); ++line)
                fit(line);
            if (first.hasFooter())
                fit(lines - 1);
            note(worksheet_set_column(m_sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                      std::min(width, kMaxColumnWidth) + 2, nullptr));
        }
        worksheet_freeze_panes(m_sheet, 1, 0);
        for (int c = 0; c < first.columnCount(); ++c)
            write(ExportTable::Line::Title, first.lineCell(0, c), c);
        ++m_nextRow;
    }

    void records(const ExportTable& part) {
        for (int c = 0; c < part.columnCount(); ++c) {
            if (part.isMoneyColumn(c))
                m_moneyColumns[static_cast<size_t>(c)] = true;
        }
        // Constant memory takes the rows in order, each left to right.
        for (int row = 0; row < part.rowCount() && m_nextRow < kXlsxMaxLines; ++row, ++m_nextRow) {
            for (int c = 0; c < part.columnCount(); ++c)
                write(ExportTable::Line::Record, part.cell(row, c), c);
        }
        // The library does not notice when a write to its temporary sheet fails (a full disk); the
        // stream does, and then the rest need not be read.
        if (m_sheet->optimize_tmpfile && std::ferror(m_sheet->optimize_tmpfile))
            m_cut = true;
    }

    // Writes the footer and the file; false with the cause when the library or the disk refused.
    bool close(QString* error) {
        if (m_footer.hasFooter() && m_nextRow < kXlsxMaxLines) {
            for (int c = 0; c < m_footer.columnCount(); ++c)
                write(ExportTable::Line::Footer, m_footer.footer(c), c);
        }
        lxw_workbook* book = std::exchange(m_book, nullptr);
        if (m_cut) {
            workbook_close(book);
            return incomplete(m_path, "cannot write the temporary sheet", error);
        }
        if (m_error != LXW_NO_ERROR) {
            workbook_close(book);
            *error = QStringLiteral("xlsx: ") + QString::fromUtf8(lxw_strerror(m_error));
            return false;
        }
        errno = 0;
        const lxw_error result = workbook_close(book);
        if (result == LXW_NO_ERROR)
            return sheetIsWhole(m_path, m_rows, m_cells, error);
        // The library names only its step; the system's reason, when it left one, says more.
        const int code = errno;
        *error = QStringLiteral("xlsx: ") + QString::fromUtf8(lxw_strerror(result));
        if (code != 0)
            *error += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code));
        return false;
    }

private:
    void write(ExportTable::Line kind, const ExportTable::Cell& cell, int column) {
        const lxw_row_t row = static_cast<lxw_row_t>(m_nextRow);
        const lxw_col_t col = static_cast<lxw_col_t>(column);
        switch (cell.kind) {
        case ExportTable::Kind::Null:
            return;
        case ExportTable::Kind::Integer:
            note(row, worksheet_write_number(m_sheet, row, col, static_cast<double>(cell.integer), nullptr));
            return;
        case ExportTable::Kind::Money:
            note(row,
                 worksheet_write_number(m_sheet, row, col, static_cast<double>(cell.integer) / Money::kScale,
                                        m_moneyColumns[static_cast<size_t>(column)] ? m_money : nullptr));
            return;
        case ExportTable::Kind::Real:
            note(row, worksheet_write_number(m_sheet, row, col, cell.real, nullptr));
            return;
        case ExportTable::Kind::Text:
            break;
        }
        if (cell.text.isEmpty()) {
            // The library leaves out an empty text without a format, as a null.
            if (kind == ExportTable::Line::Title)
                note(row, worksheet_write_blank(m_sheet, row, col, m_title));
            return;
        }
        if (kind == ExportTable::Line::Record && m_columns[column].date) {
            if (const QDate date = parseDate(cell.text); date.isValid()) {
                lxw_datetime value{date.year(),
                                   static_cast<uint8_t>(date.month()),
                                   static_cast<uint8_t>(date.day()),
                                   0,
                                   0,
                                   0};
                note(row, worksheet_write_datetime(m_sheet, row, col, &value, m_date));
                return;
            }
        }
        note(row, worksheet_write_string(m_sheet, row, col, cellText(cell.text).constData(),
                                         kind == ExportTable::Line::Title ? m_title : nullptr));
    }

    // Counts a written cell, and its row when it is the row's first.
    void note(lxw_row_t row, lxw_error e) {
        note(e);
        ++m_cells;
        if (static_cast<qint64>(row) != m_lastRow) {
            m_lastRow = row;
            ++m_rows;
        }
    }
    void note(lxw_error e) {
        if (e != LXW_NO_ERROR && m_error == LXW_NO_ERROR)
            m_error = e;
    }

    QString m_path;
    QByteArray m_tmpdir;
    QList<ExportTable::Column> m_columns;
    // Columns with money among their records: a count or sum beneath them is money too.
    std::vector<bool> m_moneyColumns;
    ExportTable m_footer;
    int m_nextRow = 0;
    qint64 m_rows = 0;
    qint64 m_cells = 0;
    qint64 m_lastRow = -1;
    bool m_cut = false;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_title = nullptr;
    lxw_format* m_money = nullptr;
    lxw_format* m_date = nullptr;
    lxw_error m_error = LXW_NO_ERROR;
};

bool cannotCreate(const QString& path, QString* error) {
    *error = QStringLiteral("xlsx: cannot create ") + QDir::toNativeSeparators(path);
    return false;
}

// The parts on their way from the reading thread to the writing one. A few at most wait, so
// memory stays flat however long the table.
class PartQueue {
public:
    // False once the writer has stopped: nothing more is wanted.
    bool put(ExportTable&& part) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stopped || m_parts.size() < kWaiting; });
        if (m_stopped)
            return false;
        m_parts.push_back(std::move(part));
        m_changed.notify_all();
        return true;
    }
    // Waits for the next part; none once the reader is done.
    std::optional<ExportTable> take() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_done || !m_parts.empty(); });
        if (m_parts.empty())
            return std::nullopt;
        ExportTable part = std::move(m_parts.front());
        m_parts.pop_front();
        m_changed.notify_all();
        return part;
    }
    void readerDone() {
        const std::lock_guard lock(m_mutex);
        m_done = true;
        m_changed.notify_all();
    }
    void writerStopped() {
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_parts.clear();
        m_changed.notify_all();
    }

private:
    static constexpr size_t kWaiting = 2;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<ExportTable> m_parts;
    bool m_done = false;
    bool m_stopped = false;
};

} // namespace

bool writeXlsxExport(const ExportTable& table, const QString& path, const QString& tmpdir, QString* error) {
    Sheet sheet(path, tmpdir);
    if (!sheet.ok())
        return cannotCreate(path, error);
    sheet.begin(table);
    sheet.records(table);
    return sheet.close(error);
}

namespace {

// Adds one part; false once the sheet failed.
bool addPart(Sheet& sheet, bool& first, const ExportTable& part) {
    if (std::exchange(first, false))
        sheet.begin(part);
    sheet.records(part);
    return sheet.ok();
}

bool closeWritten(Sheet& sheet, bool first, QString* error) {
    if (first) {
        *error = QStringLiteral("xlsx: no table");
        return false;
    }
    return sheet.close(error);
}

// The same file written on the calling thread, part by part as they are read.
bool writeXlsxHere(const ExportParts& parts, const QString& path, const QString& tmpdir, QString* error) {
    Sheet sheet(path, tmpdir);
    if (!sheet.ok())
        return cannotCreate(path, error);
    bool first = true;
    parts([&](ExportTable&& part) { return addPart(sheet, first, part); });
    return closeWritten(sheet, first, error);
}

} // namespace

bool writeXlsxExport(const ExportParts& parts, const QString& path, const QString& tmpdir, QString* error) {
    PartQueue queue;
    bool written = false;
    QString why;
    // The workbook is the writing thread's alone, from its creation to its close.
    std::thread writer;
    try {
        writer = std::thread([&] {
            Sheet sheet(path, tmpdir);
            if (!sheet.ok()) {
                queue.writerStopped();
                written = cannotCreate(path, &why);
                return;
            }
            bool first = true;
            while (std::optional<ExportTable> part = queue.take()) {
                if (!addPart(sheet, first, *part)) {
                    queue.writerStopped();
                    break;
                }
            }
            written = closeWritten(sheet, first, &why);
        });
    } catch (const std::system_error&) {
        // No thread to be had (the address space is used up): nothing was read yet.
        return writeXlsxHere(parts, path, tmpdir, error);
    }
    parts([&queue](ExportTable&& part) { return queue.put(std::move(part)); });
    queue.readerDone();
    writer.join();
    if (!written)
        *error = why;
    return written;
}

} // namespace sd
