#include "reports/PrintLayout.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>

namespace sd {

namespace {

const QString kFallbackFamily = QStringLiteral("WenQuanYi Micro Hei");

// A size of zero or less becomes 9 points, since Qt rejects such sizes.
QFont makeFont(const QString& family, qreal points, bool bold = false) {
    QFont font(PrintLayout::availableFamily(family));
    font.setPointSizeF(points > 0 ? points : 9);
    font.setBold(bold);
    font.setStyleHint(QFont::AnyStyle, QFont::PreferQuality);
    return font;
}

// Reduces an alignment to its horizontal part, because paintLine() adds the vertical centring
// itself. With no horizontal flag set the result is left.
Qt::Alignment horizontal(Qt::Alignment a) {
    if (a & Qt::AlignRight)
        return Qt::AlignRight;
    if (a & Qt::AlignHCenter)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

} // namespace

// If neither the family nor the fallback is installed, the name is returned as it is and Qt's font
// matching picks a substitute.
QString PrintLayout::availableFamily(const QString& family) {
    if (!family.isEmpty() && QFontDatabase::hasFamily(family))
        return family;
    if (QFontDatabase::hasFamily(kFallbackFamily))
        return kFallbackFamily;
    return family;
}

PrintLayout::PrintLayout(const ExportTable& table, const QString& title,
                         const PrintDBGridEh::Settings& settings, QPaintDevice* device,
                         const QSizeF& pageSize)
    : m_table(table), m_title(title), m_settings(settings), m_device(device), m_pageSize(pageSize) {
    m_headerFont = makeFont(QStringLiteral("宋体"), 10);
    m_titleFont = makeFont(QStringLiteral("华文新魏"), 14);
    m_gridFont = makeFont(settings.fontName, table.fontPointSize);
    m_gridBoldFont = makeFont(settings.fontName, table.fontPointSize, true);

    const qreal dpi = device->logicalDpiY();
    // Sizes follow the device: at 600 dpi the padding is 18 units and the pen about 4.2, half a
    // point. The pen is at least one unit wide.
    m_padding = dpi * 0.03;
    m_penWidth = std::max<qreal>(1, dpi / 144);
    const QFontMetricsF header(m_headerFont, device);
    const QFontMetricsF titleMetrics(m_titleFont, device);
    const QFontMetricsF grid(m_gridFont, device);
    const QFontMetricsF bold(m_gridBoldFont, device);
    // The factors 1.5 and 1.6 include the gap below each text. paintPage() divides by the same
    // numbers to get the text height back, so they must change together.
    m_headerHeight = header.height() * 1.5;
    m_titleHeight = titleMetrics.height() * 1.6;
    m_gridTop = m_headerHeight + m_titleHeight;
    m_singleRowHeight = std::max(grid.height(), bold.height()) + 2 * m_padding;

    layOutColumns(pageSize.width());
    // The space below the heading is divided by the scale because rows are measured unscaled: at
    // scale 0.5, 900 units hold 1800 units of rows. This is why layOutColumns() has to run first.
    paginate(std::max<qreal>(1, (pageSize.height() - m_gridTop) / m_scale));
}

// Widths are cached by UTF-16 unit in two tables, chosen by boldness alone. Pass just m_gridFont
// or m_gridBoldFont: another font would read and store widths in their tables.
qreal PrintLayout::textWidth(const QFont& font, QStringView text) const {
    // Summed character advances: exact enough for column widths, and fast over many rows.
    const int which = font.bold() ? 1 : 0;
    std::vector<float>& cache = m_charWidths[which];
    if (cache.empty())
        cache.assign(0x10000, -1.0f);
    // Built on the first cache miss, so a text whose characters are all known costs no font
    // metrics.
    std::optional<QFontMetricsF> metrics;
    qreal width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // A surrogate pair is one character in two units and has no slot in the table, so it is
        // measured each time. The extra increment skips its second half.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size()) {
            if (!metrics)
                metrics.emplace(font, m_device);
            width += metrics->horizontalAdvance(text.mid(i, 2).toString());
            ++i;
            continue;
        }
        float& w = cache[u];
        // A negative entry means not measured yet; zero is a real width, as for combining marks.
        if (w < 0) {
            if (!metrics)
                metrics.emplace(font, m_device);
            w = static_cast<float>(metrics->horizontalAdvance(QChar(u)));
        }
        width += w;
    }
    return width;
}

void PrintLayout::layOutColumns(qreal available) {
    const int columns = m_table.columnCount();
    const qreal dpi = m_device->logicalDpiX();
    std::vector<qreal> natural(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        qreal w;
        if (m_settings.optimalColumnWidths) {
            w = textWidth(m_gridBoldFont, m_table.columns()[c].title);
            for (int row = 0; row < m_table.rowCount(); ++row)
                w = std::max(w, textWidth(m_gridFont, m_table.cell(row, c).text));
            if (m_table.hasFooter())
                w = std::max(w, textWidth(m_gridFont, m_table.footer(c).text));
            // Room for the padding and the border on both sides, so the longest text does not
            // touch the lines.
            w += 2 * m_padding + 2 * m_penWidth;
        } else {
            // Grid widths count as pixels at 96 dpi: 120 pixels become 750 units at 600 dpi.
            w = m_table.columns()[c].width * dpi / 96;
        }
        // Before any fitting, even an empty column is 4 paddings wide, which leaves 2 for its
        // content.
        natural[static_cast<size_t>(c)] = std::max(w, 4 * m_padding);
    }
    qreal total = 0;
    for (qreal w : natural)
        total += w;

    m_widths = natural;
    m_scale = 1;
    m_bands.clear();
    // One band is kept even without columns, since paginate() makes pages per band and no band
    // would mean no page. It also avoids dividing by a zero total below.
    if (columns == 0 || total <= 0) {
        m_bands.push_back({0, columns});
        return;
    }
    // With 1000 units available, a total of 2000 gives scale 0.5 in ScaleTable mode and halved
    // widths in the other. A total of 500 doubles the widths in both modes.
    if (m_settings.fitToPageWidth) {
        // A narrow table gets wider columns; a wide one is shrunk whole, or only its columns.
        if (m_settings.fitMode == PrintDBGridEh::FitMode::ScaleTable && total > available)
            m_scale = available / total;
        else
            for (qreal& w : m_widths)
                w *= available / total;
        m_bands.push_back({0, columns});
        return;
    }
    // Columns that do not fit side by side continue on pages of their own.
    int first = 0;
    qreal used = 0;
    for (int c = 0; c < columns; ++c) {
        const qreal w = m_widths[static_cast<size_t>(c)];
        // Requiring c > first gives a column wider than the page a band of its own instead of an
        // empty band before it. Widths of 400, 400 and 400 on 1000 units make the bands {0, 2} and
        // {2, 1}.
        if (c > first && used + w > available) {
            m_bands.push_back({first, c - first});
            first = c;
            used = 0;
        }
        used += w;
    }
    m_bands.push_back({first, columns - first});
}

// An empty m_rowHeights means that all lines have the same height, which saves a list for long
// tables.
qreal PrintLayout::lineHeight(int line) const {
    return m_rowHeights.empty() ? m_singleRowHeight : m_rowHeights[static_cast<size_t>(line)];
}

void PrintLayout::paginate(qreal available) {
    const int rows = m_table.rowCount();
    const int lines = m_table.lineCount();
    m_rowHeights.clear();
    if (m_settings.stretchRows) {
        // Rows grow to show long texts on several lines.
        m_rowHeights.assign(static_cast<size_t>(lines), m_singleRowHeight);
        const QFontMetricsF plain(m_gridFont, m_device);
        const QFontMetricsF bold(m_gridBoldFont, m_device);
        for (int line = 0; line < lines; ++line) {
            const bool isTitle = line == 0;
            for (int c = 0; c < m_table.columnCount(); ++c) {
                const QStringView text = m_table.lineCell(line, c).text;
                const qreal inner = m_widths[static_cast<size_t>(c)] - 2 * m_padding;
                // The cached width test comes first because word wrapping is slow. Texts that fit
                // on one line keep the single height, while a line break in the text forces the
                // full measurement.
                if (!text.contains(u'\n') && textWidth(isTitle ? m_gridBoldFont : m_gridFont, text) <= inner)
                    continue;
                const QRectF bounds =
                    (isTitle ? bold : plain)
                        .boundingRect(QRectF(0, 0, std::max<qreal>(1, inner), 1e9),
                                      Qt::TextWordWrap | Qt::TextWrapAnywhere, text.toString());
                // The tallest cell sets the height of the whole line.
                qreal& h = m_rowHeights[static_cast<size_t>(line)];
                h = std::max(h, bounds.height() + 2 * m_padding);
            }
        }
    }

    struct Chunk {
        int first, count;
        bool footer;
    };
    std::vector<Chunk> chunks;
    const qreal titleHeight = lineHeight(0);
    int row = 0;
    for (;;) {
        qreal y = titleHeight;
        Chunk chunk{row, 0, false};
        while (row < rows) {
            const qreal h = lineHeight(1 + row);
            // The first row of a chunk is accepted even if it is taller than the page; otherwise
            // row would not advance and the loop would not end.
            if (chunk.count > 0 && y + h > available)
                break;
            y += h;
            ++row;
            ++chunk.count;
        }
        if (row == rows && m_table.hasFooter()) {
            // A footer that does not fit below the last rows goes to a further chunk without rows.
            // There it is accepted at any height, which ends the loop.
            if (chunk.count == 0 || y + lineHeight(lines - 1) <= available)
                chunk.footer = true;
        }
        chunks.push_back(chunk);
        if (row == rows && (chunk.footer || !m_table.hasFooter()))
            break;
    }
    m_pages.clear();
    // The bands of one chunk follow each other, so pages run across the columns before going down
    // to the next rows.
    for (const Chunk& chunk : chunks) {
        for (int band = 0; band < static_cast<int>(m_bands.size()); ++band)
            m_pages.push_back(Page{chunk.first, chunk.count, chunk.footer, band});
    }
}

void PrintLayout::paintLine(QPainter& painter, int line, qreal top, const Page& page) const {
    const auto [first, count] = m_bands[static_cast<size_t>(page.band)];
    const ExportTable::Line kind = m_table.line(line);
    const qreal height = lineHeight(line);
    const bool title = kind == ExportTable::Line::Title;
    painter.setFont(title ? m_gridBoldFont : m_gridFont);
    // An invalid colour means no fill. It stays so without the color setting and for white cells,
    // where the paper already shows the right colour.
    QColor fill;
    if (m_settings.color) {
        fill = title                                    ? m_table.titleColor
               : kind == ExportTable::Line::Footer      ? m_table.footerColor
               : m_table.cellColor != QColor(Qt::white) ? m_table.cellColor
                                                        : QColor();
    }
    const QColor ink = m_settings.color ? m_table.textColor : QColor(Qt::black);
    // These are the flags paginate() measured with; a difference would make wrapped text overflow
    // its row.
    const int wrap = m_settings.stretchRows ? Qt::TextWordWrap | Qt::TextWrapAnywhere : Qt::TextSingleLine;
    qreal x = 0;
    for (int c = first; c < first + count; ++c) {
        const QRectF cell(x, top, m_widths[static_cast<size_t>(c)], height);
        x += cell.width();
        // The fill goes first, because it would otherwise cover the inner half of the border.
        if (fill.isValid())
            painter.fillRect(cell, fill);
        painter.setPen(QPen(Qt::black, m_penWidth));
        painter.drawRect(cell);
        const Qt::Alignment align = title ? Qt::AlignHCenter : horizontal(m_table.columns()[c].alignment);
        painter.setPen(ink);
        // The side inset equals the one paginate() subtracts to get the inner width, so lines
        // break where they were measured.
        painter.drawText(cell.adjusted(m_padding, m_padding / 2, -m_padding, -m_padding / 2),
                         static_cast<int>(align | Qt::AlignVCenter) | wrap,
                         m_table.lineCell(line, c).text.toString());
    }
}

void PrintLayout::paintPage(QPainter& painter, int index, const QString& printedAt) const {
    if (index < 0 || index >= pageCount())
        return;
    const Page& page = m_pages[static_cast<size_t>(index)];
    // The saved state brings back the caller's font, pen and transformation after the changes
    // below.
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

    // Moving before scaling keeps m_gridTop in page units; in the other order the grid would slide
    // up into the title when the table is shrunk.
    painter.translate(0, m_gridTop);
    painter.scale(m_scale, m_scale);
    qreal y = 0;
    paintLine(painter, 0, y, page);
    y += lineHeight(0);
    for (int row = page.firstRow; row < page.firstRow + page.rowCount; ++row) {
        paintLine(painter, 1 + row, y, page);
        y += lineHeight(1 + row);
    }
    // y now stands below the last data row, or right under the title row on a page with no rows.
    if (page.footer)
        paintLine(painter, m_table.lineCount() - 1, y, page);
    painter.restore();
}

} // namespace sd
