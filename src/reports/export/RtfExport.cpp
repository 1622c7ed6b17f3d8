/*
 * Builds an RTF document holding one table, entirely in memory. The header sets up one font and
 * four colours, then every table line repeats a prepared row definition followed by its cells and
 * a row end. Cell texts and the font name go through appendEscaped, which takes code page 936
 * bytes from the shared GbkEncoder. The colour numbers used in the row definitions depend on the
 * order in which the colour table is written.
 */
#include "reports/export/ExportWriters.h"
#include "reports/export/GbkEncoder.h"

#include <cmath>

namespace sd {

namespace {

// An inch is 1440 twips, and 1440 / 96 = 15.
constexpr int kTwipsPerPixel = 15; // at 96 pixels per inch

// Markup characters escaped; everything beyond ASCII as the \'hh bytes of its code page 936
// form, both bytes of a double-byte character, so the file itself stays 7-bit.
void appendEscaped(QByteArray& out, QStringView text, const GbkEncoder& gbk) {
    static const char hex[] = "0123456789abcdef";
    // Only the low eight bits of b are used, so callers may pass a value with other bits still set
    // above them.
    auto escapeByte = [&](quint32 b) {
        const char e[4] = {'\\', '\'', hex[(b >> 4) & 0xF], hex[b & 0xF]};
        out.append(e, 4);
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
                out.append('\\');
                out.append(static_cast<char>(u));
                break;
            // A line break stays inside the cell as a control word; the space after it ends the
            // word and is not shown as text.
            case u'\n':
                out.append("\\line ");
                break;
            case u'\t':
                out.append("\\tab ");
                break;
            // Dropped so that CR LF gives one line break, not two.
            case u'\r':
                break;
            default:
                out.append(static_cast<char>(u));
            }
            continue;
        }
        if (QChar::isHighSurrogate(u) && p + 1 < end && QChar::isLowSurrogate(p[1]))
            ++p;
        quint32 e = gbk.encode(u);
        // The lead byte goes first. For an entry 0x2D6D0, e >> 8 is 0x2D6, written as d6, and the
        // second call writes d0.
        if ((e >> 16) == 2)
            escapeByte(e >> 8);
        escapeByte(e);
    }
}

void appendColor(QByteArray& out, const QColor& c) {
    out.append("\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
               QByteArray::number(c.blue()) + ';');
}

// The cell definitions of one row: thin borders, the background colour, right edges in twips.
QByteArray rowDefinition(const ExportTable& table, int colorIndex) {
    QByteArray out = "\\trowd\\trgaph40\\trleft0";
    // \cellx takes the right edge measured from the row's start, not a width, so the widths are
    // summed. Columns of 100 and 50 pixels give edges at 1500 and 2250. The minimum of one pixel
    // keeps the edges increasing when a width is zero or negative.
    int right = 0;
    for (const ExportTable::Column& column : table.columns()) {
        right += std::max(1, column.width) * kTwipsPerPixel;
        out.append("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                   "\\clbrdrr\\brdrs\\brdrw10\\clcbpat" +
                   QByteArray::number(colorIndex) + "\\cellx" + QByteArray::number(right));
    }
    out.append("\r\n");
    return out;
}

// Right is tested before centre, and anything else, including no horizontal flag, becomes left.
// \pard clears the previous cell's paragraph settings, so \intbl has to be given again each time.
const char* alignControl(Qt::Alignment a) {
    if (a & Qt::AlignRight)
        return "\\pard\\intbl\\qr ";
    if (a & Qt::AlignHCenter)
        return "\\pard\\intbl\\qc ";
    return "\\pard\\intbl\\ql ";
}

} // namespace

// One RTF table in the grid's font and colours; the font is marked as code page 936.
QByteArray writeRtfExport(const ExportTable& table) {
    const GbkEncoder& gbk = GbkEncoder::instance();
    QByteArray out;
    out.reserve(static_cast<qsizetype>(table.lineCount()) * table.columnCount() * 40 + 2048);
    out.append("{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052\r\n{\\fonttbl{"
               "\\f0\\fnil\\fcharset134 ");
    appendEscaped(out, table.fontFamily, gbk);
    // The lone semicolon fills entry 0, the automatic colour, so the colours appended next are
    // numbered from 1.
    out.append(";}}\r\n{\\colortbl;");
    appendColor(out, table.textColor);   // 1
    appendColor(out, table.cellColor);   // 2
    appendColor(out, table.titleColor);  // 3
    appendColor(out, table.footerColor); // 4
    out.append("}\r\n\\viewkind4\\uc1\\pard\\plain\\f0\\fs");
    // \fs counts half points: a 10.5 point font is written as 21.
    out.append(QByteArray::number(std::lround(table.fontPointSize * 2)));
    out.append("\\cf1\r\n");

    // The definitions depend only on the columns and a colour number, so they are built once here.
    // The numbers 3, 2 and 4 are the positions in the colour table above.
    const QByteArray titleRow = rowDefinition(table, 3);
    const QByteArray recordRow = rowDefinition(table, 2);
    const QByteArray footerRow = rowDefinition(table, 4);
    const int lines = table.lineCount();
    for (int line = 0; line < lines; ++line) {
        const ExportTable::Line kind = table.line(line);
        out.append(kind == ExportTable::Line::Title    ? titleRow
                   : kind == ExportTable::Line::Record ? recordRow
                                                       : footerRow);
        for (int c = 0; c < table.columnCount(); ++c) {
            QStringView text = table.lineCell(line, c).text;
            if (kind == ExportTable::Line::Title) {
                // The braces limit the bold to this cell. Titles are centred whatever the column's
                // own alignment.
                out.append("\\pard\\intbl\\qc{\\b ");
                appendEscaped(out, text, gbk);
                out.append("}\\cell ");
            } else {
                out.append(alignControl(table.columns()[c].alignment));
                appendEscaped(out, text, gbk);
                out.append("\\cell ");
            }
        }
        out.append("\\row\r\n");
    }
    // \pard leaves the table, and the brace closes the group opened by \rtf1.
    out.append("\\pard\\par\r\n}\r\n");
    return out;
}

} // namespace sd
