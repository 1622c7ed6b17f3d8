#pragma once

#include "core/data/Money.h"
#include "core/data/QueryModel.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class QTableView;

namespace sd {

class Query;
struct Cell;
class DBGridModel;
class DBGridFooter;

struct GridColumn {
    // SumWhere: the sum over the rows whose `whereField` equals `whereValue`.
    enum class Footer { None, Text, Count, Sum, SumWhere };
    GridColumn() = default;
    GridColumn(QString field, QString title, int width = 80, Qt::Alignment alignment = Qt::AlignCenter,
               Footer footer = Footer::None, QString footerText = {})
        : field(std::move(field)), title(std::move(title)), width(width), alignment(alignment),
          footer(footer), footerText(std::move(footerText)) {}
    QString field;
    QString title;
    int width = 80;
    Qt::Alignment alignment = Qt::AlignCenter;
    Footer footer = Footer::None;
    QString footerText; // for Footer::Text
    QString whereField; // for Footer::SumWhere
    QVariant whereValue;
};

// The one data grid of the program: a view over a query's rows with column definitions, a
// footer row lined up with the columns, columns fitted to the width but never narrower than their
// title, their widest number, date or record number and their footer (a scroll bar appears
// instead), money and counts right-aligned, names, addresses and other text that does not fit
// elided at its end with the whole text as tooltip, click-to-sort in memory
// (Ctrl+click adds a column to the sort), a find dialog (Ctrl+F) and the current row kept in
// step with the query's.
class DBGrid : public QWidget {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);
    ~DBGrid() override;

    void setDataSource(QueryModel* source);
    QueryModel* dataSource() const { return m_source; }
    Query* query() const;

    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return m_columns; }
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    void setAutoFitColWidths(bool on);
    void setHint(const QString& hint);

    QTableView* view() const { return m_view; }
    // Columns are measured and fitted when the grid is shown; this does it now for a grid not
    // shown yet whose widths are wanted (an export or printout).
    void ensureLaidOut() const;

    // What the grid shows, for export and printing: visible columns in display order.
    QList<int> visibleColumns() const;
    QString cellText(int row, int column) const;
    QVariant cellValue(int row, int column) const; // raw stored value
    bool hasFooter() const;
    QString footerText(int column) const;
    // Money columns stand right-aligned so their decimals line up; others as defined.
    Qt::Alignment columnAlignment(int column) const;
    // Counts and sums stand right-aligned; static footer texts as their column.
    Qt::Alignment footerAlignment(int column) const;
    // Count and sum footers as numbers; nothing for text and empty footers, and for a sum out of range.
    std::optional<Money> footerNumber(int column) const;
    // Whether `text` in `column` is cut to fit its width (and shown whole as the cell's tooltip).
    bool isCut(int column, const QString& text) const;

    // Sorting as a click on a title does it.
    void sortByColumn(int column, bool addToSort = false);
    QList<QPair<int, Qt::SortOrder>> sortKeys() const { return m_sortKeys; }
    // Moves to the next row, from the current one, whose cell in `column` (-1: any) contains `text`.
    bool findNext(const QString& text, int column = -1, bool caseSensitive = false);

signals:
    // A double-click anywhere in a read-only grid: on a row or in the empty area below the rows.
    void doubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fitColumns();
    // Widths for the columns' designed widths `base` and narrowest `least` in `available` pixels.
    QList<int> fitWidths(const QList<int>& base, const QList<int>& least, int available) const;
    // A column's title, sort marker included, on one line or broken into two.
    QStringList titleLines(int column, bool wrapped) const;
    int titleWidth(int column, bool wrapped) const;
    // The narrowest each column may be: its title, its widest number, date, phone or record number
    // (of the rows looked at so far) and its footer.
    void measureColumns();
    int numberWidth(const QString& text) const;
    // The width of `text` from the widths kept by shape (its digits alike where they are as wide).
    int textShapeWidth(const QString& text) const;
    void checkNumberFont() const;
    int digitRunWidth(qsizetype length) const;
    int shapeWidth() const; // of m_shape
    // numberWidth of a number-like ASCII text; checkNumberFont() first.
    int asciiNumberWidth(const char* text, qsizetype size) const;
    // numberWidth of the cell's display text; checkNumberFont() first.
    int storedCellWidth(const Query& query, int row, int column, const Cell& cell) const;
    void syncFromQuery(int row);
    void recomputeFooters();
    // Widens columns whose count or sum needs it; true when one was.
    bool widenForFooters();
    void footersChanged();
    void layOutColumns();
    void layOutNow();
    void openFindDialog();
    void updateSortMarkers();

    QTableView* m_view;
    DBGridModel* m_model = nullptr;
    DBGridFooter* m_footer;
    QPointer<QueryModel> m_source;
    QList<GridColumn> m_columns;
    QList<QPair<int, Qt::SortOrder>> m_sortKeys; // grid columns
    QStringList m_footerTexts;
    QList<std::optional<Money>> m_footerNumbers;
    QList<int> m_minWidths;
    QList<bool> m_wrappedTitles;  // titles shown on two lines, for lack of width
    bool m_layoutPending = false; // rows changed while the grid was not shown
    bool m_syncPending = false;   // the current row, likewise
    // Widths of numbers already measured in m_numberFont, by their text with every digit made '0'
    // when the font's digits share one width, else by the text itself.
    mutable QHash<QString, int> m_numberWidths;
    mutable QFont m_numberFont;
    mutable bool m_evenDigits = false;
    mutable bool m_numberFontMeasured = false;
    mutable QString m_shape;
    mutable QList<int> m_digitRunWidths; // by length, when digits share one width
    bool m_widenPending = false;
    bool m_readOnly = true;
    bool m_autoFit = true;
    bool m_syncing = false;
    QString m_lastFind;
    QList<QMetaObject::Connection> m_connections;

    friend class DBGridDelegate;
    friend class DBGridModel;
};

} // namespace sd
