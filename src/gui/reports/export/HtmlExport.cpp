/*
 * Turns an ExportTable into one page of GBK bytes, appended piece by piece to the buffer of an
 * ExportOutput. The head with title and style rule comes first, then one TR element for each table
 * line, followed by lineDone(), then the closing tags. Names and cell texts go through
 * appendEscaped(), which handles markup and leaves the rest to the encoder; the encoder calls back
 * appendReference() where GBK has no code. Nothing is returned here: a failed device write shows
 * in ExportOutput::finish().
 */
#include "gui/reports/export/ExportWriters.h"
#include "gui/reports/export/GbkEncoder.h"

namespace sd {

namespace {

void appendColor(QByteArray& out, const QColor& color) {
    // The quotes are written here, since callers append only BGCOLOR= before the value. HexRgb
    // leaves out any alpha.
    out.append('"');
    out.append(color.name(QColor::HexRgb).toUpper().toLatin1());
    out.append('"');
}

const char* alignAttribute(Qt::Alignment a) {
    // These are flag tests, so Qt::AlignCenter, which contains AlignHCenter, counts as centred.
    // Left or no horizontal flag gives an empty string, as TD is left-aligned by default.
    if (a & Qt::AlignRight)
        return " ALIGN=RIGHT";
    if (a & Qt::AlignHCenter)
        return " ALIGN=CENTER";
    return "";
}

// HTML 3.2's names of U+00A0 to U+00FF.
constexpr const char* kLatin1Entities[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",
    "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",
    "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12",
    "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde",
    "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",
    "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",
    "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// A character GBK lacks, as a character reference. Below 256 by its name: some readers take a
// number there for a byte of the page's code page.
void appendReference(char32_t codePoint, QByteArray& out) {
    out.append('&');
    if (codePoint >= 0xA0 && codePoint <= 0xFF) {
        // The table starts at U+00A0, so U+00E9 is entry 73, "eacute". U+1F600 takes the other
        // branch and is written as number 128512.
        out.append(kLatin1Entities[codePoint - 0xA0]);
    } else {
        out.append('#');
        out.append(QByteArray::number(static_cast<quint32>(codePoint)));
    }
    out.append(';');
}

// Escapes markup characters; line breaks inside a cell become <BR>.
void appendEscaped(QByteArray& out, QStringView text, GbkEncoder& gbk) {
    // start marks the first unit not yet written. flush(i) encodes the run before the special
    // character at i and steps over it, so each case must append the replacement itself. For a<b
    // it encodes a, the case appends the entity, and the append after the loop encodes b. Runs
    // break only at ASCII characters, so a surrogate pair is never split between two calls.
    qsizetype start = 0;
    auto flush = [&](qsizetype i) {
        gbk.append(out, text.mid(start, i - start), appendReference);
        start = i + 1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        switch (text[i].unicode()) {
        case u'&':
            flush(i);
            out.append("&amp;");
            break;
        case u'<':
            flush(i);
            out.append("&lt;");
            break;
        case u'>':
            flush(i);
            out.append("&gt;");
            break;
        case u'"':
            flush(i);
            out.append("&quot;");
            break;
        case u'\r':
            // CR has no output of its own, so CR LF gives a single break, from its LF.
            flush(i);
            break;
        case u'\n':
            flush(i);
            out.append("<BR>");
            break;
        default:
            break;
        }
    }
    gbk.append(out, text.mid(start), appendReference);
}

} // namespace

// An HTML 3.2 page titled with the grid's name, holding one table in the grid's font and colours;
// amounts right-aligned so that their decimal points line up.
void writeHtmlExport(const ExportTable& table, ExportOutput& output) {
    GbkEncoder& gbk = GbkEncoder::instance();
    QByteArray& out = output.buffer();
    out.append("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">\r\n"
               "<HTML>\r\n<HEAD>\r\n"
               "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=gbk\">\r\n<TITLE>");
    appendEscaped(out, table.name, gbk);
    out.append("</TITLE>\r\n<STYLE TYPE=\"text/css\">\r\nTD, TH { font-family: \"");
    appendEscaped(out, table.fontFamily, gbk);
    out.append("\"; font-size: ");
    out.append(QByteArray::number(table.fontPointSize, 'g', 4));
    out.append("pt; color: ");
    out.append(table.textColor.name().toLatin1());
    out.append(
        "; }\r\n</STYLE>\r\n</HEAD>\r\n<BODY>\r\n<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=2 BGCOLOR=");
    appendColor(out, table.cellColor);
    out.append(">\r\n");

    const int lines = table.lineCount();
    for (int line = 0; line < lines; ++line) {
        const ExportTable::Line kind = table.line(line);
        const char* tag = "TD";
        out.append("<TR");
        if (kind == ExportTable::Line::Title) {
            tag = "TH";
            out.append(" BGCOLOR=");
            appendColor(out, table.titleColor);
        } else if (kind == ExportTable::Line::Footer) {
            out.append(" BGCOLOR=");
            appendColor(out, table.footerColor);
        }
        out.append('>');
        for (int c = 0; c < table.columnCount(); ++c) {
            out.append('<');
            out.append(tag);
            // Title cells carry no ALIGN, because TH is centred by default. Elsewhere a money
            // column is right-aligned whatever alignment the column itself has.
            if (kind != ExportTable::Line::Title)
                out.append(
                    alignAttribute(table.isMoneyColumn(c) ? Qt::AlignRight : table.columns()[c].alignment));
            out.append(" NOWRAP>");
            QStringView text = table.lineCell(line, c).text;
            // Some browsers draw an empty cell without its border; a non-breaking space keeps the
            // grid closed.
            if (text.isEmpty())
                out.append("&nbsp;");
            else
                appendEscaped(out, text, gbk);
            out.append("</");
            out.append(tag);
            out.append('>');
        }
        out.append("</TR>\r\n");
        output.lineDone();
    }
    out.append("</TABLE>\r\n</BODY>\r\n</HTML>\r\n");
}

} // namespace sd
