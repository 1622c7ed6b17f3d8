/*
 * Divides a table into printed pages and paints them. The constructor does all the measuring:
 * layOutColumns() sets the widths, the scale and the bands of columns that share a page, then
 * paginate() sets the row heights and breaks the rows into pages. Widths and heights of the grid
 * are in unscaled device units; paintPage() applies the scale while painting. Rows higher than a
 * page are cut into pieces by splitRow(), and paintLine() draws one row or one piece, using the
 * same cell layout as the cutting did.
 */
#include "gui/reports/PrintLayout.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace sd {

namespace {

const QString kFallbackFamily = QStringLiteral("WenQuanYi Micro Hei");

QFont makeFont(const QString& family, qreal points, bool bold = false) {
    QFont font(PrintLayout::availableFamily(family));
    font.setPointSizeF(points > 0 ? points : 9);
    font.setBold(bold);
    font.setStyleHint(QFont::AnyStyle, QFont::PreferQuality);
    return font;
}

// Cells read as numbers: amounts, counts, dates, times, phone numbers.
bool isNumber(const ExportTable::Cell& cell) {
    // Goes by the kind first, then by the text: "2024-01-05 12:30" counts as a number, while "-"
    // has no digit and "12kg" has letters. Numbers are not wrapped or shortened, so this decides
    // how narrow a column may become.
    if (cell.kind == ExportTable::Kind::Integer || cell.kind == ExportTable::Kind::Money ||
        cell.kind == ExportTable::Kind::Real)
        return true;
    bool digit = false;
    for (QChar ch : cell.text) {
        if (ch.isDigit())
            digit = true;
        else if (!QStringView(u".-+:/()#, ").contains(ch))
            return false;
    }
    return digit;
}

// Keeps a single horizontal flag, with left for anything else; paintLine() adds the vertical one.
Qt::Alignment horizontal(Qt::Alignment a) {
    if (a & Qt::AlignRight)
        return Qt::AlignRight;
    if (a & Qt::AlignHCenter)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

} // namespace

// When neither the family nor the fallback is installed, the asked name is returned and Qt's font
// matching picks a substitute.
QString PrintLayout::availableFamily(const QString& family) {
    if (!family.isEmpty() && QFontDatabase::hasFamily(family))
        return family;
    if (QFontDatabase::hasFamily(kFallbackFamily))
        return kFallbackFamily;
    return family;
}

// The device pointer is kept for measuring during painting too, so the device must outlive the
// layout.
PrintLayout::PrintLayout(const ExportTable& table, const QString& title,
                         const PrintDBGridEh::Settings& settings, QPaintDevice* device,
                         const QSizeF& pageSize)
    : m_table(table), m_title(title), m_settings(settings), m_device(device), m_pageSize(pageSize) {
    m_headerFont = makeFont(QStringLiteral("宋体"), 10);
    m_titleFont = makeFont(QStringLiteral("华文新魏"), 14);
    m_gridFont = makeFont(settings.fontName, table.fontPointSize);
    m_gridBoldFont = makeFont(settings.fontName, table.fontPointSize, true);

    const qreal dpi = device->logicalDpiY();
    m_padding = dpi * 0.03;
    // Half a point wide, but at least one device unit.
    m_penWidth = std::max<qreal>(1, dpi / 144);
    const QFontMetricsF header(m_headerFont, device);
    const QFontMetricsF titleMetrics(m_titleFont, device);
    const QFontMetricsF grid(m_gridFont, device);
    const QFontMetricsF bold(m_gridBoldFont, device);
    // The factors 1.5 here and 1.6 below include the gap under the text. paintPage() divides by
    // the same numbers to get the text's own height, so they have to be changed in both places.
    m_headerHeight = header.height() * 1.5;
    m_titleHeight = titleMetrics.height() * 1.6;
    m_gridTop = m_headerHeight + m_titleHeight;
    m_singleRowHeight = std::max(grid.height(), bold.height()) + 2 * m_padding;

    layOutColumns(pageSize.width());
    // The rows are measured before scaling, so the space is divided by the scale: 900 units under
    // the title at scale 0.75 hold 1200 units of rows. This needs m_scale, m_widths and m_wrapped,
    // so it comes after layOutColumns().
    paginate(std::max<qreal>(1, (pageSize.height() - m_gridTop) / m_scale));
}

qreal PrintLayout::textWidth(const QFont& font, QStringView text) const {
    // Summed character advances: exact enough for column widths, and fast over many rows.
    const int which = font.bold() ? 1 : 0;
    // There is one cache for plain and one for bold, so only m_gridFont and m_gridBoldFont may be
    // measured here; another font would mix its widths into theirs. An entry of -1 means not
    // measured yet.
    std::vector<float>& cache = m_charWidths[which];
    if (cache.empty())
        cache.assign(0x10000, -1.0f);
    // Created at the first character that is not in the cache, so texts of known characters cost
    // no font metrics.
    std::optional<QFontMetricsF> metrics;
    qreal width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // A surrogate pair is one character in two units: it is measured as a whole, not cached,
        // and its second unit is skipped.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size()) {
            if (!metrics)
                metrics.emplace(font, m_device);
            width += metrics->horizontalAdvance(text.mid(i, 2).toString());
            ++i;
            continue;
        }
        float& w = cache[u];
        if (w < 0) {
            if (!metrics)
                metrics.emplace(font, m_device);
            w = static_cast<float>(metrics->horizontalAdvance(QChar(u)));
        }
        width += w;
    }
    return width;
}

// Works out three widths per column: the natural one, at which its texts stay on one line if
// optimal widths are on; the least one its numbers need; and the final one in m_widths. What
// happens then depends on whether the natural widths fit into `available`.
void PrintLayout::layOutColumns(qreal available) {
    const int columns = m_table.columnCount();
    const size_t n = static_cast<size_t>(columns);
    const qreal dpi = m_device->logicalDpiX();
    // A hair over the padding keeps a number that just fits from wrapping on rounding.
    const qreal pad = 2 * m_padding + 2 * m_penWidth + dpi / 96;
    std::vector<qreal> natural(n), numbers(n, 0);
    for (int c = 0; c < columns; ++c) {
        const size_t i = static_cast<size_t>(c);
        // The title counts as text even when it is all digits, so it may wrap and does not hold
        // the column wide.
        qreal text = textWidth(m_gridBoldFont, m_table.columns()[c].title);
        auto measure = [&](const ExportTable::Cell& cell) {
            const qreal w = textWidth(m_gridFont, cell.text);
            if (isNumber(cell))
                numbers[i] = std::max(numbers[i], w);
            else
                text = std::max(text, w);
        };
        for (int row = 0; row < m_table.rowCount(); ++row)
            measure(m_table.cell(row, c));
        if (m_table.hasFooter())
            measure(m_table.footer(c));
        // A column without numbers keeps 0 and so sets no lower limit of that kind.
        if (numbers[i] > 0)
            numbers[i] += pad;
        // Without optimal widths the grid's own width is used, taken as 96 units to the inch: 120
        // becomes 750 at 600 dpi. The widest number still overrules it.
        const qreal w = m_settings.optimalColumnWidths
                            ? std::max(numbers[i], text + pad)
                            : std::max(numbers[i], m_table.columns()[c].width * dpi / 96);
        natural[i] = std::max(w, 4 * m_padding);
    }

    // Long texts may wrap down to a column of a few characters; numbers keep their width.
    const qreal charWidth = textWidth(m_gridFont, u"备");
    // The least width is room for `chars` characters, but not more than the natural width and not
    // less than the numbers need.
    auto leastFor = [&](qreal chars) {
        std::vector<qreal> least(n);
        for (size_t i = 0; i < n; ++i)
            least[i] = std::max(numbers[i], std::min(natural[i], charWidth * chars + pad));
        return least;
    };
    auto sum = [](const std::vector<qreal>& widths) {
        qreal total = 0;
        for (qreal w : widths)
            total += w;
        return total;
    };
    // Texts wrapped inside the widest cap with which the table fits `room`, none narrower than
    // `chars` characters; nothing when it cannot fit.
    auto fit = [&](qreal room, qreal chars) -> std::optional<std::vector<qreal>> {
        const std::vector<qreal> least = leastFor(chars);
        auto capped = [&](qreal cap) {
            std::vector<qreal> widths(n);
            for (size_t i = 0; i < n; ++i)
                widths[i] = std::max(least[i], std::min(natural[i], cap));
            return widths;
        };
        if (sum(least) > room)
            return std::nullopt;
        // Halving keeps `low` at a cap that fits: at 0 it gives the least widths, which were just
        // found to fit. With natural widths 100, 300 and 600, least widths of 50 and room for 700,
        // the cap ends near 300, so only the widest column gives way.
        qreal low = 0, high = 0;
        for (qreal w : natural)
            high = std::max(high, w);
        for (int step = 0; step < 40; ++step) {
            const qreal mid = (low + high) / 2;
            (sum(capped(mid)) <= room ? low : high) = mid;
        }
        return capped(low);
    };

    // The scale at which the grid's font reaches kMinimumPoints; a font already that small is not
    // shrunk at all.
    const qreal minScale = std::min<qreal>(1, kMinimumPoints / std::max<qreal>(1, m_gridFont.pointSizeF()));
    m_scale = 1;
    const qreal total = sum(natural);
    if (columns == 0 || total <= 0) {
        m_widths = natural;
    } else if (!m_settings.fitToPageWidth) {
        // No column wider than a page; what does not fit side by side continues on other pages.
        m_widths = natural;
        for (size_t i = 0; i < n; ++i)
            m_widths[i] = std::max(numbers[i], std::min(m_widths[i], available));
    } else if (total <= available) {
        // A narrow table gets wider columns.
        m_widths = natural;
        // All columns grow by the same factor: a total of 600 on a page of 900 makes each 1.5
        // times as wide.
        for (qreal& w : m_widths)
            w *= available / total;
    } else {
        // Scaling the table first wraps texts to a comfortable width, then shrinks the table down to
        // the smallest readable size, then wraps further; changing the column widths keeps the
        // size as long as wrapping can make it fit.
        const bool scaleFirst = m_settings.fitMode == PrintDBGridEh::FitMode::ScaleTable;
        // The scale at which the least widths just fill the page: 1200 units on a page of 900 give
        // 0.75, raised to minScale if lower. It can come out above 1, but then an earlier attempt
        // at scale 1 already fits.
        const qreal shrunk = std::max(minScale, available / sum(leastFor(scaleFirst ? 8 : 2)));
        // Tried in order until one fits. ScaleTable goes through 8 characters at full size, 8
        // shrunk, 2 shrunk and 2 at the smallest size; ChangeColumnWidths through 3 and then 2 at
        // full size before it shrinks.
        const std::pair<qreal, qreal> attempts[] = {{1, scaleFirst ? 8 : 3},
                                                    {scaleFirst ? shrunk : 1, scaleFirst ? 8 : 2},
                                                    {shrunk, 2},
                                                    {minScale, 2}};
        bool fitted = false;
        for (const auto& [scale, chars] : attempts) {
            if (auto widths = fit(available / scale, chars)) {
                m_widths = *widths;
                m_scale = scale;
                fitted = true;
                break;
            }
        }
        // Even the narrowest columns at the smallest size are too wide together, so they spread
        // over several bands below.
        if (!fitted) {
            m_widths = leastFor(2);
            m_scale = minScale;
        }
    }
    // A column narrower than its natural width has to wrap its texts. The half unit keeps rounding
    // in the search for the cap from counting as narrower.
    m_wrapped.assign(n, false);
    for (size_t i = 0; i < n; ++i)
        m_wrapped[i] = m_widths[i] + 0.5 < natural[i];

    // Columns that do not fit side by side continue on pages of their own.
    m_bands.clear();
    int first = 0;
    qreal used = 0;
    const qreal room = available / m_scale + 0.5;
    // With room for 900, widths of 400, 400 and 300 give the bands {0, 2} and {2, 1}. A band takes
    // at least one column, however wide, so no band is left empty in between.
    for (int c = 0; c < columns; ++c) {
        const qreal w = m_widths[static_cast<size_t>(c)];
        if (c > first && used + w > room) {
            m_bands.push_back({first, c - first});
            first = c;
            used = 0;
        }
        used += w;
    }
    // Added even for a table without columns, so there is still a band and with it a page.
    m_bands.push_back({first, columns - first});
}

bool PrintLayout::wraps(int line, int column) const {
    return (m_settings.stretchRows || m_wrapped[static_cast<size_t>(column)]) &&
           !isNumber(m_table.lineCell(line, column));
}

// Footer counts reach this as Money cells from the snapshot and so stand right; Integer and Real
// cells keep their column's alignment.
Qt::Alignment PrintLayout::cellAlignment(int line, int column) const {
    if (m_table.line(line) == ExportTable::Line::Title)
        return Qt::AlignHCenter;
    // Amounts and counts stand right so their decimals line up.
    if (m_table.lineCell(line, column).kind == ExportTable::Kind::Money)
        return Qt::AlignRight;
    return horizontal(m_table.columns()[column].alignment);
}

// Returns the top and bottom of each text line. splitRow() measures with it and paintLine() draws
// with it, so the line numbers stored in the pieces mean the same lines in both.
std::vector<std::pair<qreal, qreal>> PrintLayout::layOutCell(QTextLayout& layout, int line,
                                                             int column) const {
    QString text = m_table.lineCell(line, column).text.toString();
    // QTextLayout breaks lines at the line separator character, not at a newline.
    text.replace(u'\n', QChar::LineSeparator);
    const QFont& font = m_table.line(line) == ExportTable::Line::Title ? m_gridBoldFont : m_gridFont;
    layout.setText(text);
    // Binds the font to the printing device, so that its size follows that device's resolution and
    // not the screen's.
    layout.setFont(QFont(font, m_device));
    QTextOption option(cellAlignment(line, column));
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    const qreal width = std::max<qreal>(1, m_widths[static_cast<size_t>(column)] - 2 * m_padding);
    const qreal leading = QFontMetricsF(font, m_device).leading();
    std::vector<std::pair<qreal, qreal>> lines;
    // Starts one leading above zero, because each pass adds it first; the first line then lands on
    // 0.
    qreal y = -leading;
    layout.beginLayout();
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(width);
        y += leading;
        l.setPosition(QPointF(0, y));
        lines.push_back({y, y + l.height()});
        y += l.height();
    }
    layout.endLayout();
    return lines;
}

// `firstRoom` is the space on the page where the row starts and `room` the space on each page
// after it. If lines are 10 high and the content space is 35, a cell of 8 lines goes out as 3, 3
// and 2.
PrintLayout::TallRow PrintLayout::splitRow(int line, qreal firstRoom, qreal room) const {
    const size_t columns = static_cast<size_t>(m_table.columnCount());
    TallRow row;
    row.flowing.assign(columns, false);
    std::vector<std::vector<std::pair<qreal, qreal>>> lines(columns);
    for (size_t c = 0; c < columns; ++c) {
        if (!wraps(line, static_cast<int>(c)))
            continue;
        QTextLayout layout;
        lines[c] = layOutCell(layout, line, static_cast<int>(c));
        row.flowing[c] = true;
    }
    // For each column, the first text line not yet placed. A new piece starts with firstLine equal
    // to endLine, meaning nothing of that cell, until lines are taken below.
    std::vector<int> next(columns, 0);
    for (bool first = true;; first = false) {
        const qreal space = first ? firstRoom : room;
        const qreal content = space - 2 * m_padding;
        Piece piece{0, next, next};
        // The cells that do not flow print once, on the first piece.
        qreal used = first ? m_singleRowHeight - 2 * m_padding : 0;
        bool more = false;
        for (size_t c = 0; c < columns; ++c) {
            const auto& cell = lines[c];
            const int size = static_cast<int>(cell.size());
            int end = next[c];
            if (end >= size)
                continue;
            // Heights are measured from the first line on this piece, not from the top of the
            // whole cell.
            const qreal top = cell[static_cast<size_t>(end)].first;
            // At least one line a page, so a line taller than the room still gets printed.
            while (end < size && (end == next[c] || cell[static_cast<size_t>(end)].second - top <= content))
                ++end;
            used = std::max(used, cell[static_cast<size_t>(end - 1)].second - top);
            piece.endLine[c] = end;
            next[c] = end;
            more = more || end < size;
        }
        // A piece that goes on fills its page, so its cells close at the page's end.
        piece.height = more ? std::max(space, used + 2 * m_padding) : used + 2 * m_padding;
        row.pieces.push_back(std::move(piece));
        // This ends because each pass takes at least one line from every unfinished cell.
        if (!more)
            break;
    }
    return row;
}

// The heights are left empty when no cell can wrap; all lines then have the single height.
qreal PrintLayout::lineHeight(int line) const {
    return m_rowHeights.empty() ? m_singleRowHeight : m_rowHeights[static_cast<size_t>(line)];
}

void PrintLayout::paginate(qreal available) {
    const int rows = m_table.rowCount();
    const int lines = m_table.lineCount();
    m_rowHeights.clear();
    const bool anyWrapped = std::find(m_wrapped.begin(), m_wrapped.end(), true) != m_wrapped.end();
    if (m_settings.stretchRows || anyWrapped) {
        // Rows grow to show long texts on several lines.
        m_rowHeights.assign(static_cast<size_t>(lines), m_singleRowHeight);
        const QFontMetricsF plain(m_gridFont, m_device);
        const QFontMetricsF bold(m_gridBoldFont, m_device);
        for (int line = 0; line < lines; ++line) {
            const bool isTitle = line == 0;
            for (int c = 0; c < m_table.columnCount(); ++c) {
                if (!wraps(line, c))
                    continue;
                const QStringView text = m_table.lineCell(line, c).text;
                const qreal inner = m_widths[static_cast<size_t>(c)] - 2 * m_padding;
                // A text without line breaks that fits its width needs no further measuring, which
                // spares the slow boundingRect() call for most short cells.
                if (!text.contains(u'\n') && textWidth(isTitle ? m_gridBoldFont : m_gridFont, text) <= inner)
                    continue;
                // The great height keeps the rectangle from limiting the text; only the width
                // makes it wrap.
                const QRectF bounds =
                    (isTitle ? bold : plain)
                        .boundingRect(QRectF(0, 0, std::max<qreal>(1, inner), 1e9),
                                      Qt::TextWordWrap | Qt::TextWrapAnywhere, text.toString());
                qreal& h = m_rowHeights[static_cast<size_t>(line)];
                h = std::max(h, bounds.height() + 2 * m_padding);
            }
        }
    }

    // The rows of one page before the columns are divided into bands. `piece` tells which part of
    // a tall row the chunk begins with, and is 0 for a row that starts there.
    struct Chunk {
        int first, count;
        bool footer;
        int piece;
    };
    std::vector<Chunk> chunks;
    const qreal titleHeight = lineHeight(0);
    m_tallRows.clear();
    // The title row is repeated on each page, so a page has this much left for rows; a row higher
    // than that is a tall one.
    const qreal room = available - titleHeight;
    int row = 0;
    int piece = 0; // of the tall row `row`, the next to place
    for (;;) {
        qreal y = titleHeight;
        Chunk chunk{row, 0, false, piece};
        while (row < rows) {
            const int line = 1 + row;
            if (lineHeight(line) > room) {
                if (piece == 0) {
                    // It starts on the rest of a page unless little is left there.
                    const qreal rest = available - y;
                    // With room for 800 and single rows of 20, the limit is 200: a rest of 150
                    // moves the row to the next page. A page without rows takes it in any case, so
                    // the loop goes on.
                    if (chunk.count > 0 && rest < std::max(room / 4, 3 * m_singleRowHeight))
                        break;
                    // The split is made once, when the row starts, because it depends on the space
                    // left there; the following pages read the stored pieces.
                    m_tallRows.insert_or_assign(line, splitRow(line, chunk.count > 0 ? rest : room, room));
                }
                const std::vector<Piece>& pieces = m_tallRows.at(line).pieces;
                y += pieces[static_cast<size_t>(piece)].height;
                // A tall row counts on every page it touches, and `row` moves on only after its
                // last piece. With three pieces, three chunks hold the same row with piece 0, 1
                // and 2, and the next row may follow on the third page.
                ++chunk.count;
                // Each piece but the last fills its page.
                if (++piece < static_cast<int>(pieces.size()))
                    break;
                piece = 0;
                ++row;
                continue;
            }
            const qreal h = lineHeight(line);
            if (chunk.count > 0 && y + h > available)
                break;
            y += h;
            ++row;
            ++chunk.count;
        }
        // A footer that does not fit under the last rows gets another pass with no rows, where it
        // is accepted whatever its height.
        if (row == rows && m_table.hasFooter()) {
            if (chunk.count == 0 || y + lineHeight(lines - 1) <= available)
                chunk.footer = true;
        }
        chunks.push_back(chunk);
        if (row == rows && (chunk.footer || !m_table.hasFooter()))
            break;
    }
    m_pages.clear();
    // All bands of the same rows come before the next rows: two chunks A and B with two bands give
    // the pages A0, A1, B0, B1.
    for (const Chunk& chunk : chunks) {
        for (int band = 0; band < static_cast<int>(m_bands.size()); ++band)
            m_pages.push_back(Page{chunk.first, chunk.count, chunk.footer, band, chunk.piece});
    }
}

// A `piece` of 0 or more selects a part of a tall row; a negative one stands for a row printed
// whole.
void PrintLayout::paintLine(QPainter& painter, int line, qreal top, const Page& page, int piece) const {
    const auto [first, count] = m_bands[static_cast<size_t>(page.band)];
    const ExportTable::Line kind = m_table.line(line);
    const TallRow* tall = piece >= 0 ? &m_tallRows.at(line) : nullptr;
    const Piece* part = tall ? &tall->pieces[static_cast<size_t>(piece)] : nullptr;
    const qreal height = part ? part->height : lineHeight(line);
    const bool title = kind == ExportTable::Line::Title;
    painter.setFont(title ? m_gridBoldFont : m_gridFont);
    QColor fill;
    // Without colour nothing is filled. With it, white cells are not filled either, since the
    // colour stays invalid.
    if (m_settings.color) {
        fill = title                                    ? m_table.titleColor
               : kind == ExportTable::Line::Footer      ? m_table.footerColor
               : m_table.cellColor != QColor(Qt::white) ? m_table.cellColor
                                                        : QColor();
    }
    const QColor ink = m_settings.color ? m_table.textColor : QColor(Qt::black);
    const QFontMetricsF metrics(title ? m_gridBoldFont : m_gridFont, painter.device());
    qreal x = 0;
    for (int c = first; c < first + count; ++c) {
        const size_t i = static_cast<size_t>(c);
        const QRectF cell(x, top, m_widths[i], height);
        x += cell.width();
        // The fill goes first, because it would cover the cell's border and text.
        if (fill.isValid())
            painter.fillRect(cell, fill);
        painter.setPen(QPen(Qt::black, m_penWidth));
        painter.drawRect(cell);
        painter.setPen(ink);
        if (tall && tall->flowing[i]) {
            if (part->firstLine[i] < part->endLine[i]) {
                QTextLayout layout;
                layOutCell(layout, line, c);
                // Moves the piece's first line to the top of the cell: if that line lies at 30 in
                // the whole text, everything is drawn 30 higher.
                const qreal shift = layout.lineAt(part->firstLine[i]).y();
                for (int l = part->firstLine[i]; l < part->endLine[i]; ++l)
                    layout.lineAt(l).draw(&painter,
                                          QPointF(cell.left() + m_padding, cell.top() + m_padding - shift));
            }
            continue;
        }
        if (piece > 0)
            continue; // printed on the row's first page
        const ExportTable::Cell content = m_table.lineCell(line, c);
        // A row that goes on over pages starts each cell at its top, beside the flowing text.
        const QRectF inner = tall ? cell.adjusted(m_padding, m_padding, -m_padding, -m_padding)
                                  : cell.adjusted(m_padding, m_padding / 2, -m_padding, -m_padding / 2);
        QString text = content.text.toString();
        int flags = static_cast<int>(cellAlignment(line, c) | (tall ? Qt::AlignTop : Qt::AlignVCenter));
        // Wrapping text gets all its lines and a number is drawn whole; only other text is
        // shortened to the cell.
        if (wraps(line, c))
            flags |= Qt::TextWordWrap | Qt::TextWrapAnywhere;
        else if (isNumber(content))
            flags |= Qt::TextSingleLine | Qt::TextDontClip; // its column is wide enough
        else
            text = metrics.elidedText(text, Qt::ElideRight, inner.width()); // shows it is cut
        painter.drawText(inner, flags, text);
    }
}

// An index outside the pages paints nothing. The painter's state is saved and restored because
// paint() uses one painter for all pages, and the shift and scale would otherwise add up.
void PrintLayout::paintPage(QPainter& painter, int index, const QString& printedAt) const {
    if (index < 0 || index >= pageCount())
        return;
    const Page& page = m_pages[static_cast<size_t>(index)];
    painter.save();
    painter.setPen(Qt::black);
    painter.setFont(m_headerFont);
    const QRectF header(0, 0, m_pageSize.width(), m_headerHeight / 1.5);
    painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("打印日期时间:") + printedAt);
    painter.drawText(header, Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("第%1页 共%2页").arg(index + 1).arg(pageCount()));
    painter.setFont(m_titleFont);
    painter.drawText(QRectF(0, m_headerHeight, m_pageSize.width(), m_titleHeight / 1.6), Qt::AlignCenter,
                     m_title);

    // The shift comes before the scaling, so m_gridTop is not scaled; the page header and title
    // above are already drawn at full size.
    painter.translate(0, m_gridTop);
    painter.scale(m_scale, m_scale);
    qreal y = 0;
    paintLine(painter, 0, y, page);
    y += lineHeight(0);
    for (int row = page.firstRow; row < page.firstRow + page.rowCount; ++row) {
        const int line = 1 + row;
        if (auto tall = m_tallRows.find(line); tall != m_tallRows.end()) {
            // Only the first row of a page can be the continuation of a tall row; one further down
            // starts with its piece 0.
            const int piece = row == page.firstRow ? page.piece : 0;
            paintLine(painter, line, y, page, piece);
            y += tall->second.pieces[static_cast<size_t>(piece)].height;
            continue;
        }
        paintLine(painter, line, y, page);
        y += lineHeight(line);
    }
    if (page.footer)
        paintLine(painter, m_table.lineCount() - 1, y, page);
    painter.restore();
}

} // namespace sd
