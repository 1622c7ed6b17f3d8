#include "gui/reports/export/ExportWriters.h"
#include "gui/reports/export/GbkEncoder.h"

#include <cmath>

namespace sd {

namespace {

constexpr int kTwipsPerPixel = 15; // at 96 pixels per inch

// Markup characters escaped; everything beyond ASCII as the \'hh bytes of its code page 936
// form, both bytes of a double-byte character, so the file itself stays 7-bit. A character
// GBK lacks goes as \uN with '?' for readers that know no Unicode (\uc1), a character beyond
// the BMP as its two UTF-16 units.
void appendEscaped(QByteArray& out, QStringView text, GbkEncoder& gbk) {
    static const char hex[] = "0123456789abcdef";
    const qsizetype start = out.size();
    out.resize(start + text.size() * 9); // "\u-32768?" is the longest form of one unit
    char* const begin = out.data();
    char* dst = begin + start;
    auto put = [&dst](const char* s) {
        while (*s)
            *dst++ = *s++;
    };
    auto putUnicode = [&](char16_t unit) {
        put("\\u");
        put(QByteArray::number(static_cast<qint16>(unit)).constData());
        *dst++ = '?';
    };
    auto escapeByte = [&](quint32 b) {
        *dst++ = '\\';
        *dst++ = '\'';
        *dst++ = hex[(b >> 4) & 0xF];
        *dst++ = hex[b & 0xF];
    };
    const char16_t* p = text.utf16();
    const char16_t* end = p + text.size();
    for (; p < end; ++p) {
        char16_t u = *p;
        if (u < 0x80) {
            switch (u) {
            case u'\\':
            case u'{':
            case u'}':
                *dst++ = '\\';
                *dst++ = static_cast<char>(u);
                break;
            case u'\n':
                put("\\line ");
                break;
            case u'\t':
                put("\\tab ");
                break;
            case u'\r':
                break;
            default:
                *dst++ = static_cast<char>(u);
            }
            continue;
        }
        const quint32 e = gbk.encode(u);
        if (e == GbkEncoder::kMissing) {
            const bool pair = QChar::isHighSurrogate(u) && p + 1 < end && QChar::isLowSurrogate(p[1]);
            if (QChar::isSurrogate(u) && !pair) {
                *dst++ = '?';
                continue;
            }
            putUnicode(u);
            if (pair)
                putUnicode(*++p);
            continue;
        }
        if ((e >> 16) == 2)
            escapeByte(e >> 8);
        escapeByte(e);
    }
    out.resize(dst - begin);
}

void appendColor(QByteArray& out, const QColor& c) {
    out.append("\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
               QByteArray::number(c.blue()) + ';');
}

// An A4 page with the margins of the printout. A table wider than a portrait page turns the page;
// one wider than a landscape page has its columns and its font scaled down together, so every
// cell keeps its text on one line as on screen (the font no smaller than kMinFontHalfPoints).
struct PageLayout {
    bool landscape = false;
    int width = 0; // twips
    int height = 0;
    int printableWidth = 0;
    qint64 tableWidth = 0; // as on screen
    qint64 scaledWidth = 0;
    int fontHalfPoints = 18;
};

constexpr int kA4ShortTwips = 11906; // 210 mm
constexpr int kA4LongTwips = 16838;  // 297 mm
constexpr int kMarginTwips = 1134;   // 2 cm
constexpr int kMinFontHalfPoints = 12;

PageLayout pageLayout(const ExportTable& table) {
    PageLayout page;
    for (const ExportTable::Column& column : table.columns())
        page.tableWidth += std::max(1, column.width) * kTwipsPerPixel;
    page.landscape = page.tableWidth > kA4ShortTwips - 2 * kMarginTwips;
    page.width = page.landscape ? kA4LongTwips : kA4ShortTwips;
    page.height = page.landscape ? kA4ShortTwips : kA4LongTwips;
    page.printableWidth = page.width - 2 * kMarginTwips;
    page.scaledWidth = std::min<qint64>(page.tableWidth, page.printableWidth);
    const int fontHalfPoints = std::max(1, static_cast<int>(std::lround(table.fontPointSize * 2)));
    page.fontHalfPoints =
        static_cast<int>(fontHalfPoints * page.scaledWidth / std::max<qint64>(1, page.tableWidth));
    page.fontHalfPoints = std::min(fontHalfPoints, std::max(kMinFontHalfPoints, page.fontHalfPoints));
    return page;
}

// The cell definitions of one row and right edges in twips. Neighbouring cells share their
// borders, so each cell draws its top and left one, the last column its right one and the last
// row its bottom one: the same grid of thin lines in half the bytes.
QByteArray rowDefinition(const ExportTable& table, const PageLayout& page, int colorIndex, bool shaded,
                         bool lastRow) {
    QByteArray out = "\\trowd\\trgaph40\\trleft0";
    qint64 right = 0;
    const int n = table.columnCount();
    for (int c = 0; c < n; ++c) {
        right += std::max(1, table.columns()[c].width) * kTwipsPerPixel;
        out.append("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10");
        if (lastRow)
            out.append("\\clbrdrb\\brdrs\\brdrw10");
        if (c == n - 1)
            out.append("\\clbrdrr\\brdrs\\brdrw10");
        if (shaded)
            out.append("\\clcbpat" + QByteArray::number(colorIndex));
        out.append("\\cellx" + QByteArray::number(right * page.scaledWidth / page.tableWidth));
    }
    out.append("\r\n");
    return out;
}

const char* alignControl(Qt::Alignment a) {
    if (a & Qt::AlignRight)
        return "\\pard\\intbl\\qr ";
    if (a & Qt::AlignHCenter)
        return "\\pard\\intbl\\qc ";
    return "\\pard\\intbl\\ql ";
}

} // namespace

// One RTF table in the grid's font and colours, within the printable width of an A4 page; the
// font is marked as code page 936; amounts are right-aligned so that their decimal points line up.
void writeRtfExport(const ExportTable& table, ExportOutput& output) {
    GbkEncoder& gbk = GbkEncoder::instance();
    const int lines = table.lineCount();
    const PageLayout page = pageLayout(table);
    const QByteArray titleRow = rowDefinition(table, page, 3, true, lines == 1);
    // White record cells need no shading of their own; it only makes a large file larger.
    const bool shadeRecords = table.cellColor != QColor(Qt::white);
    const QByteArray recordRow = rowDefinition(table, page, 2, shadeRecords, false);
    const QByteArray lastRecordRow = rowDefinition(table, page, 2, shadeRecords, true);
    const QByteArray footerRow = rowDefinition(table, page, 4, true, true);
    QByteArray& out = output.buffer();
    out.append("{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052\r\n{\\fonttbl{"
               "\\f0\\fnil\\fcharset134 ");
    appendEscaped(out, table.fontFamily, gbk);
    out.append(";}}\r\n{\\colortbl;");
    appendColor(out, table.textColor);   // 1
    appendColor(out, table.cellColor);   // 2
    appendColor(out, table.titleColor);  // 3
    appendColor(out, table.footerColor); // 4
    out.append("}\r\n\\paperw" + QByteArray::number(page.width) + "\\paperh" +
               QByteArray::number(page.height));
    for (const char* side : {"\\margl", "\\margr", "\\margt", "\\margb"})
        out.append(side + QByteArray::number(kMarginTwips));
    if (page.landscape)
        out.append("\\landscape");
    out.append("\r\n\\viewkind4\\uc1\\pard\\plain\\f0\\fs");
    out.append(QByteArray::number(page.fontHalfPoints));
    out.append("\\cf1\r\n");

    for (int line = 0; line < lines; ++line) {
        const ExportTable::Line kind = table.line(line);
        if (kind == ExportTable::Line::Title)
            out.append(titleRow);
        else if (kind == ExportTable::Line::Footer)
            out.append(footerRow);
        else
            out.append(line == lines - 1 ? lastRecordRow : recordRow);
        for (int c = 0; c < table.columnCount(); ++c) {
            QStringView text = table.lineCell(line, c).text;
            if (kind == ExportTable::Line::Title) {
                out.append("\\pard\\intbl\\qc{\\b ");
                appendEscaped(out, text, gbk);
                out.append("}\\cell ");
            } else {
                out.append(
                    alignControl(table.isMoneyColumn(c) ? Qt::AlignRight : table.columns()[c].alignment));
                appendEscaped(out, text, gbk);
                out.append("\\cell ");
            }
        }
        out.append("\\row\r\n");
        output.lineDone();
    }
    out.append("\\pard\\par\r\n}\r\n");
}

} // namespace sd
