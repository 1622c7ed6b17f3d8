#include "gui/reports/export/ExportWriters.h"
#include "gui/reports/export/GbkEncoder.h"

#include "core/data/Money.h"

#include <QtEndian>
#include <bit>

namespace sd {

namespace {

// A bare BIFF5 record stream (no compound document): the workbook globals that hold the code
// page, fonts and cell formats, then the worksheet with its cells. Readers take cell formats
// only from the globals.
constexpr quint16 kBof = 0x0809;
constexpr quint16 kCodePage = 0x0042;
constexpr quint16 kWindow1 = 0x003D;
constexpr quint16 kFont = 0x0031;
constexpr quint16 kXf = 0x00E0;
constexpr quint16 kStyle = 0x0293;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kBlank = 0x0201;
constexpr quint16 kNumber = 0x0203;
constexpr quint16 kLabel = 0x0204;
constexpr quint16 kRk = 0x027E;
constexpr quint16 kEof = 0x000A;
// Fifteen style XFs come first, as readers expect; then the cells' own.
constexpr int kStyleXfs = 15;
constexpr quint16 kDefaultXf = kStyleXfs;
constexpr quint16 kMoneyXf = kStyleXfs + 1;
constexpr quint16 kTwoDecimalsFormat = 2; // the built-in number format "0.00"
// A LABEL's text length and the record length are 16-bit.
constexpr qsizetype kMaxLabelBytes = 0xFFFF - 8;

class Biff {
public:
    explicit Biff(QByteArray& out) : m_out(out) {}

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
    void header(quint16 type, quint16 length) {
        u16(type);
        u16(length);
    }
    void cellHeader(quint16 type, quint16 length, int row, int column, quint16 xf = kDefaultXf) {
        header(type, length);
        u16(static_cast<quint16>(row));
        u16(static_cast<quint16>(column));
        u16(xf);
    }

    void bof(quint16 kind) {
        header(kBof, 8);
        u16(0x0500); // BIFF5
        u16(kind);
        u16(0);
        u16(0);
    }

    // The globals of a workbook of one sheet, whose BOF follows them.
    void globals(const ExportTable& table, GbkEncoder& gbk) {
        const qsizetype start = m_out.size();
        bof(0x0005);
        // Without the code page readers take the label bytes for Latin-1.
        header(kCodePage, 2);
        u16(936);
        header(kWindow1, 18);
        for (quint16 v : {0, 0, 0x3A5C, 0x2328, 0x0038, 0, 0, 1, 0x0258})
            u16(v);
        fonts(table, gbk);
        formats();
        m_text.clear();
        gbk.append(m_text, QStringLiteral("Sheet1"));
        header(kBoundSheet, static_cast<quint16>(7 + m_text.size()));
        const qsizetype offsetAt = m_out.size();
        u32(0);
        u16(0); // a visible worksheet
        m_out.append(static_cast<char>(m_text.size()));
        m_out.append(m_text);
        header(kEof, 0);
        qToLittleEndian(static_cast<quint32>(m_out.size() - start), m_out.data() + offsetAt);
    }

    // The font every XF uses, in the grid's family and size; readers expect five font records
    // (the fourth index is never used).
    void fonts(const ExportTable& table, GbkEncoder& gbk) {
        m_text.clear();
        gbk.append(m_text, table.fontFamily.isEmpty() ? QStringLiteral("宋体") : table.fontFamily);
        truncateGbk(m_text, 255);
        for (int i = 0; i < 5; ++i) {
            header(kFont, static_cast<quint16>(15 + m_text.size()));
            u16(static_cast<quint16>(std::clamp(std::lround(table.fontPointSize * 20), 20l, 8000l)));
            u16(0);                               // plain
            u16(0x7FFF);                          // the window text colour
            u16(400);                             // normal weight
            u16(0);                               // no super- or subscript
            m_out.append('\0');                   // no underline
            m_out.append('\0');                   // family
            m_out.append(static_cast<char>(134)); // GB2312 character set
            m_out.append('\0');
            m_out.append(static_cast<char>(m_text.size()));
            m_out.append(m_text);
        }
    }
    // Style XFs (the first is "Normal"), the default cell XF and the money XF: general or "0.00".
    void formats() {
        for (int i = 0; i <= kMoneyXf; ++i) {
            const bool style = i < kStyleXfs;
            header(kXf, 16);
            u16(0); // font
            u16(i == kMoneyXf ? kTwoDecimalsFormat : 0);
            u16(style ? 0xFFF5 : 0x0001);          // style XF without parent / cell XF of "Normal"; locked
            m_out.append(static_cast<char>(0x20)); // aligned at the bottom
            m_out.append(static_cast<char>(i == kMoneyXf ? 0x04 : 0)); // its own number format
            u32(0x40 | (0x41 << 7)); // default pattern colours, no fill, no borders
            u32(0);
        }
        header(kStyle, 4);
        u16(0x8000);        // built-in style on XF 0
        m_out.append('\0'); // "Normal"
        m_out.append(static_cast<char>(0xFF));
    }

    void number(int row, int column, double value, quint16 xf = kDefaultXf) {
        cellHeader(kNumber, 14, row, column, xf);
        f64(value);
    }
    void integer(int row, int column, qint64 value) {
        // An RK holds a 30-bit signed integer; larger ones go as NUMBER.
        if (value < -(qint64(1) << 29) || value >= (qint64(1) << 29)) {
            number(row, column, static_cast<double>(value));
            return;
        }
        cellHeader(kRk, 10, row, column);
        u32((static_cast<quint32>(value) << 2) | 2u);
    }
    void blank(int row, int column) { cellHeader(kBlank, 6, row, column); }
    // False when a character of the text had to be written as '?'.
    bool label(int row, int column, QStringView text, GbkEncoder& gbk) {
        m_text.clear();
        const bool whole = gbk.append(m_text, text) == 0;
        if (m_text.size() > kMaxLabelBytes)
            truncateGbk(m_text, kMaxLabelBytes);
        cellHeader(kLabel, static_cast<quint16>(8 + m_text.size()), row, column);
        u16(static_cast<quint16>(m_text.size()));
        m_out.append(m_text);
        return whole;
    }

private:
    // Cuts at a character boundary: lead bytes of GBK are 0x81..0xFE, each followed by one trail.
    static void truncateGbk(QByteArray& bytes, qsizetype max) {
        qsizetype i = 0;
        while (i < bytes.size()) {
            qsizetype n = static_cast<quint8>(bytes[i]) >= 0x81 ? 2 : 1;
            if (i + n > max)
                break;
            i += n;
        }
        bytes.truncate(i);
    }

    QByteArray& m_out;
    QByteArray m_text;
};

} // namespace

void writeXlsExport(const ExportTable& table, ExportOutput& output) {
    GbkEncoder& gbk = GbkEncoder::instance();
    Biff biff(output.buffer());
    biff.globals(table, gbk);
    biff.bof(0x0010); // worksheet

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
                biff.number(line, c, static_cast<double>(cell.integer) / Money::kScale,
                            table.isMoneyColumn(c) ? kMoneyXf : kDefaultXf);
                break;
            case ExportTable::Kind::Real:
                biff.number(line, c, cell.real);
                break;
            case ExportTable::Kind::Text:
                if (!biff.label(line, c, cell.text, gbk))
                    ++output.replacedCells;
                break;
            }
        }
    }
    biff.header(kEof, 0);
}

} // namespace sd
