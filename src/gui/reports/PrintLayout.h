#pragma once

#include "gui/reports/PrintDBGridEh.h"
#include "gui/reports/export/ExportTable.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <map>
#include <vector>

class QPainter;
class QPaintDevice;
class QTextLayout;

namespace sd {

// The pages of a printed grid on one device: a page header (print date and time on the left,
// "第N页 共M页" on the right), the centred title line, then the grid's title row, its rows and,
// after the last row, its footer row. Measures in the device's pixels.
//
// A table wider than the page first wraps its long texts onto several lines inside narrower
// columns; only what still does not fit is scaled, and never below kMinimumPoints. Numbers,
// dates and phones are never wrapped, cut or elided: their column is always wide enough, and a
// table that cannot fit even so continues its columns on pages of their own.
//
// A row that does not fit the rest of a page moves whole to the next one. A row taller than a
// whole page prints every cell where it starts, and its wrapped texts go on below the title row
// of the next pages; the rows after it follow its end.
class PrintLayout {
public:
    static constexpr qreal kMinimumPoints = 7;

    PrintLayout(const ExportTable& table, const QString& title, const PrintDBGridEh::Settings& settings,
                QPaintDevice* device, const QSizeF& pageSize);

    int pageCount() const { return static_cast<int>(m_pages.size()); }
    // `page` counts from 0; `printedAt` is the text after "打印日期时间:".
    void paintPage(QPainter& painter, int page, const QString& printedAt) const;

    // For tests and the preview: how the grid was fitted.
    qreal gridScale() const { return m_scale; }
    const std::vector<qreal>& columnWidths() const { return m_widths; }
    // The grid font's size as printed, scaling included.
    qreal printedPointSize() const { return m_gridFont.pointSizeF() * m_scale; }
    int bandCount() const { return static_cast<int>(m_bands.size()); }

    // A family that is installed: the asked one, else a CJK font so Chinese still shows.
    static QString availableFamily(const QString& family);

private:
    struct Page {
        int firstRow;
        int rowCount;
        bool footer;
        int band;  // which group of columns, when they do not fit side by side
        int piece; // of a row taller than a page: which of its pieces the first row here is
    };

    // One page's share of a row taller than a page: its height and, per column, the text lines
    // shown [first, end). Columns whose text does not flow print whole on the first piece.
    struct Piece {
        qreal height;
        std::vector<int> firstLine;
        std::vector<int> endLine;
    };
    struct TallRow {
        std::vector<bool> flowing;
        std::vector<Piece> pieces;
    };

    qreal textWidth(const QFont& font, QStringView text) const;
    bool wraps(int line, int column) const;
    qreal lineHeight(int line) const;
    void layOutColumns(qreal available);
    void paginate(qreal available);
    Qt::Alignment cellAlignment(int line, int column) const;
    // Breaks a wrapping cell's text in `layout` into lines as drawText does, placed from 0 down;
    // returns the top and bottom of each line.
    std::vector<std::pair<qreal, qreal>> layOutCell(QTextLayout& layout, int line, int column) const;
    // A row taller than a page in pieces: the first in `firstRoom`, the others in `room` each.
    TallRow splitRow(int line, qreal firstRoom, qreal room) const;
    void paintLine(QPainter& painter, int line, qreal top, const Page& page, int piece = -1) const;

    const ExportTable& m_table;
    QString m_title;
    PrintDBGridEh::Settings m_settings;
    QPaintDevice* m_device;
    QSizeF m_pageSize;
    QFont m_headerFont;
    QFont m_titleFont;
    QFont m_gridFont;
    QFont m_gridBoldFont;
    qreal m_padding = 0;
    qreal m_singleRowHeight = 0;
    qreal m_headerHeight = 0;
    qreal m_titleHeight = 0;
    qreal m_gridTop = 0;
    qreal m_scale = 1;
    qreal m_penWidth = 1;
    std::vector<qreal> m_widths;
    std::vector<bool> m_wrapped;              // columns narrower than their text, whose text wraps
    std::vector<std::pair<int, int>> m_bands; // first column, column count
    std::vector<qreal> m_rowHeights;          // per line, only when rows stretch
    std::vector<Page> m_pages;
    std::map<int, TallRow> m_tallRows;          // by line
    mutable std::vector<float> m_charWidths[2]; // plain and bold grid font, by UTF-16 unit
};

} // namespace sd
