/*
 * Writes a table as a single BIFF5 worksheet stream: a start record, the code page, one record per
 * cell and an end record. Biff builds the records in the output's buffer, with the cell kind
 * deciding which record is used, so numbers stay numbers for the reader. Each record states its
 * length before its data, so the lengths passed to header() and cellHeader() must match exactly
 * what is appended after them.
 */
#include "reports/export/ExportWriters.h"
#include "reports/export/GbkEncoder.h"

#include "data/Money.h"

#include <QtEndian>
#include <bit>

namespace sd {

namespace {

// A bare BIFF5 worksheet stream: the records a reader needs and nothing of a workbook.
constexpr quint16 kBof = 0x0809;
constexpr quint16 kCodePage = 0x0042;
constexpr quint16 kBlank = 0x0201;
constexpr quint16 kNumber = 0x0203;
constexpr quint16 kLabel = 0x0204;
constexpr quint16 kRk = 0x027E;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kDefaultXf = 0;
// A LABEL's text length and the record length are 16-bit.
constexpr qsizetype kMaxLabelBytes = 0xFFFF - 8;

class Biff {
public:
    explicit Biff(QByteArray& out) : m_out(out) {}

    // BIFF numbers are little-endian, whatever the byte order of the machine; the same holds for
    // u32 and f64.
    void u16(quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        m_out.append(b, 2);
    }
    void u32(quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        m_out.append(b, 4);
    }
    void f64(double v) {
        char b[8];
        qToLittleEndian(std::bit_cast<quint64>(v), b);
        m_out.append(b, 8);
    }
    // The length counts the bytes after these four header bytes.
    void header(quint16 type, quint16 length) {
        u16(type);
        u16(length);
    }
    // The length must include the six bytes written here for row, column and format: a NUMBER has
    // 6 + 8 = 14, an RK 6 + 4 = 10, a BLANK just 6.
    void cellHeader(quint16 type, quint16 length, int row, int column) {
        header(type, length);
        u16(static_cast<quint16>(row));
        u16(static_cast<quint16>(column));
        u16(kDefaultXf);
    }

    void number(int row, int column, double value) {
        cellHeader(kNumber, 14, row, column);
        f64(value);
    }
    void integer(int row, int column, qint64 value) {
        // An RK holds a 30-bit signed integer; larger ones go as NUMBER.
        if (value < -(qint64(1) << 29) || value >= (qint64(1) << 29)) {
            number(row, column, static_cast<double>(value));
            return;
        }
        cellHeader(kRk, 10, row, column);
        // The two low bits of an RK are flags, and the value 2 marks an integer not divided by
        // 100. 5 is stored as 5 * 4 + 2 = 22.
        u32((static_cast<quint32>(value) << 2) | 2u);
    }
    void blank(int row, int column) { cellHeader(kBlank, 6, row, column); }
    void label(int row, int column, QStringView text, GbkEncoder& gbk) {
        // The text is encoded before the record starts, because its length in bytes, not in
        // characters, is part of the header.
        m_text.clear();
        gbk.append(m_text, text);
        if (m_text.size() > kMaxLabelBytes)
            truncateGbk(m_text, kMaxLabelBytes);
        // Six bytes of cell header and two for the text length. With at most 65527 text bytes the
        // sum stays within 65535.
        cellHeader(kLabel, static_cast<quint16>(8 + m_text.size()), row, column);
        u16(static_cast<quint16>(m_text.size()));
        m_out.append(m_text);
    }

private:
    // Cuts at a character boundary: lead bytes of GBK are 0x81..0xFE, each followed by one trail.
    static void truncateGbk(QByteArray& bytes, qsizetype max) {
        // The scan has to start at the beginning, since a trail byte can also lie in the lead byte
        // range. A double-byte character starting at offset 65526 would end at 65528, over the
        // limit of 65527, so it is dropped whole and 65526 bytes remain.
        qsizetype i = 0;
        while (i < bytes.size()) {
            qsizetype n = static_cast<quint8>(bytes[i]) >= 0x81 ? 2 : 1;
            if (i + n > max)
                break;
            i += n;
        }
        bytes.truncate(i);
    }

    // A reference to the caller's buffer, which must outlive this object.
    QByteArray& m_out;
    QByteArray m_text;
};

} // namespace

void writeXlsExport(const ExportTable& table, ExportOutput& output) {
    GbkEncoder& gbk = GbkEncoder::instance();
    Biff biff(output.buffer());
    biff.header(kBof, 8);
    biff.u16(0x0500); // BIFF5
    biff.u16(0x0010); // worksheet
    biff.u16(0);
    biff.u16(0);
    // Without the code page readers take the label bytes for Latin-1.
    biff.header(kCodePage, 2);
    biff.u16(936);

    // Lines past the limit are not written. The limit also keeps row numbers within 0 to 65535,
    // which the 16-bit row field can hold.
    const int lines = std::min(table.lineCount(), kXlsMaxLines);
    for (int line = 0; line < lines; ++line) {
        output.lineDone();
        for (int c = 0; c < table.columnCount(); ++c) {
            const ExportTable::Cell cell = table.lineCell(line, c);
            switch (cell.kind) {
            case ExportTable::Kind::Null:
                biff.blank(line, c);
                break;
            case ExportTable::Kind::Integer:
                biff.integer(line, c, cell.integer);
                break;
            case ExportTable::Kind::Money:
                // A money cell carries its amount in the integer field as a multiple of 1 /
                // Money::kScale.
                biff.number(line, c, static_cast<double>(cell.integer) / Money::kScale);
                break;
            case ExportTable::Kind::Real:
                biff.number(line, c, cell.real);
                break;
            case ExportTable::Kind::Text:
                biff.label(line, c, cell.text, gbk);
                break;
            }
        }
    }
    biff.header(kEof, 0);
}

} // namespace sd
