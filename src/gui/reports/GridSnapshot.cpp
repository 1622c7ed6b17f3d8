/*
 * Copies a grid's visible columns, rows and footer into ExportTable objects for exporting and
 * printing. GridReader works out once, for each visible column, which query column it reads and
 * how its values are converted; rows() and addFooter() then follow those lists. snapshotGrid()
 * reads everything into one table, while snapshotGridInParts() hands over successive tables with
 * the same columns. The query's cursor moves only when moveToEnd is asked for, after the rows have
 * been read.
 */
#include "gui/reports/GridSnapshot.h"

#include "core/data/Query.h"
#include "core/data/Schema.h"
#include "gui/ui/DBGrid.h"

#include <QHeaderView>
#include <QTableView>

namespace sd {

namespace {

// ByValue goes by the type of the stored value; Shown takes the query's display text, for money,
// yes/no and columns with a text of their own.
enum class ColumnKind { ByValue, Shown };

// Gives addCell() something to bind its reference to when a column has no value, so the cell's
// variant is never copied.
const QVariant kNoValue;

// Reads one cell into the table in the kind its stored value has. Plain values are shown as
// their text; money and yes/no cells take the grid's own text.
void addCell(ExportTable& table, const Query& query, const QVariantList& values, int queryColumn,
             ColumnKind kind, bool money) {
    const QVariant& value = queryColumn >= 0 && queryColumn < values.size() ? values[queryColumn] : kNoValue;
    // Nulls are handled before the kinds, so an empty amount stays empty and does not turn into 0.
    if (!value.isValid() || value.isNull()) {
        table.addNull();
        return;
    }
    if (kind == ColumnKind::Shown) {
        const QString shown = query.displayTextOf(queryColumn, value);
        // A money value goes in as a number only when it is stored as a 64-bit integer; with
        // another type just its shown text is kept.
        if (money && value.typeId() == QMetaType::LongLong)
            table.addMoney(value.toLongLong(), shown);
        else
            table.addText(shown);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong: {
        const qint64 n = value.toLongLong();
        table.addInteger(n, QString::number(n));
        return;
    }
    case QMetaType::Double:
        table.addReal(value.toDouble(), value.toString());
        return;
    case QMetaType::QString:
        // Reads the string in place without a copy, which is valid only because the type has just
        // been checked.
        table.addText(*static_cast<const QString*>(value.constData()));
        return;
    default:
        table.addText(query.displayTextOf(queryColumn, value));
    }
}

// Reads the grid's cells into tables of its columns.
class GridReader {
public:
    explicit GridReader(const DBGrid& grid) : m_grid(grid), m_query(grid.query()) {
        // The layout has to be up to date before the column widths are read from the header below.
        grid.ensureLaidOut();
        m_empty.name = grid.objectName();
        const QFont font = grid.view()->font();
        m_empty.fontFamily = font.family();
        // Qt reports a point size of -1 for a font set in pixels; 9 points are used then.
        m_empty.fontPointSize = font.pointSizeF() > 0 ? font.pointSizeF() : 9;
        const QPalette palette = grid.view()->palette();
        m_empty.textColor = palette.color(QPalette::Text);
        m_empty.cellColor = palette.color(QPalette::Base);
        m_empty.titleColor = palette.color(QPalette::Button);
        m_empty.footerColor = palette.color(QPalette::Window);

        m_visible = grid.visibleColumns();
        const QList<GridColumn>& defined = grid.columns();
        QHeaderView* header = grid.view()->horizontalHeader();
        QList<ExportTable::Column> columns;
        for (int c : m_visible) {
            ExportTable::Column column;
            QString field;
            if (c < defined.size()) {
                column.title = defined[c].title;
                field = defined[c].field;
            } else {
                field = m_query ? m_query->columnNames().value(c) : QString();
                column.title = field;
            }
            column.alignment = grid.columnAlignment(c);
            column.width = header->sectionSize(c);
            column.date = isDateColumn(field);
            columns << column;
            // A defined column is looked up by field name; one past the defined columns takes the
            // query column at its own position. With three defined columns, c = 1 goes by name and
            // c = 4 reads query column 4. Without a query it is -1, which addCell() would treat as
            // no value.
            const int queryColumn = !m_query ? -1 : c < defined.size() ? m_query->columnIndex(field) : c;
            // The result knows what its columns read; a grid without one goes by the field's name.
            m_money << (queryColumn >= 0 ? m_query->isMoney(queryColumn) : isMoneyColumn(field));
            const bool boolean = queryColumn >= 0 ? m_query->isBoolean(queryColumn) : isBooleanColumn(field);
            const bool shown = queryColumn >= 0 && m_query->hasShownText(queryColumn);
            // m_kinds, m_money and m_queryColumns get one entry per visible column on each pass,
            // so rows() can use the same index for all of them and m_visible.
            m_kinds << (m_money.last() || boolean || shown ? ColumnKind::Shown : ColumnKind::ByValue);
            m_queryColumns << queryColumn;
        }
        m_empty.setColumns(columns);
    }

    int rowCount() const { return m_query ? m_query->recordCount() : 0; }

    // A table of the columns holding records [first, end).
    ExportTable rows(int first, int end) const {
        ExportTable table = m_empty;
        const int count = end - first;
        // The count is widened before multiplying, so that a large table does not overflow int.
        table.reserveRows(count, static_cast<qsizetype>(count) * m_visible.size() * 6);
        // Without a query rowCount() is 0, so both callers pass an empty range and m_query is not
        // touched.
        for (int row = first; row < end; ++row) {
            const QVariantList& values = m_query->rowValues(row);
            for (int i = 0; i < m_visible.size(); ++i)
                addCell(table, *m_query, values, m_queryColumns[i], m_kinds[i], m_money[i]);
        }
        return table;
    }

    // Read as a dataset is read, first to last: the last row ends current, at the end of data.
    void moveToEnd() const {
        if (m_query && rowCount() > 0)
            m_query->last();
    }

    void addFooter(ExportTable& table) const {
        if (!m_grid.hasFooter())
            return;
        const QList<GridColumn>& defined = m_grid.columns();
        QStringList texts;
        // The footer cells hold views of these strings, so the list must stay alive and unchanged
        // until setFooter() has returned.
        for (int c : m_visible)
            texts << m_grid.footerText(c);
        QList<ExportTable::Cell> footer;
        for (int i = 0; i < m_visible.size(); ++i) {
            const int c = m_visible[i];
            ExportTable::Cell cell;
            cell.text = texts[i];
            const GridColumn::Footer kind = c < defined.size() ? defined[c].footer : GridColumn::Footer::None;
            const std::optional<Money> number = m_grid.footerNumber(c);
            // Counts and sums become Money cells holding the number's units, a count included. Any
            // other footer is text, and so is a count or sum without a number. A column with no
            // footer leaves the cell's kind at its default.
            if ((kind == GridColumn::Footer::Count || kind == GridColumn::Footer::Sum ||
                 kind == GridColumn::Footer::SumWhere) &&
                number) {
                cell.kind = ExportTable::Kind::Money;
                cell.integer = number->units();
            } else if (kind != GridColumn::Footer::None) {
                cell.kind = ExportTable::Kind::Text;
            }
            footer << cell;
        }
        table.setFooter(footer);
    }

private:
    const DBGrid& m_grid;
    Query* m_query;
    ExportTable m_empty;
    QList<int> m_visible;
    QList<ColumnKind> m_kinds;
    QList<bool> m_money;
    QList<int> m_queryColumns;
};

} // namespace

ExportTable snapshotGrid(const DBGrid& grid, bool moveToEnd) {
    const GridReader reader(grid);
    ExportTable table = reader.rows(0, reader.rowCount());
    if (moveToEnd)
        reader.moveToEnd();
    reader.addFooter(table);
    return table;
}

// With 2500 records, firstRows 99 and partRows 1024 the parts are 0-98, 99-1122, 1123-2146 and
// 2147-2499. An empty grid still gives one call of put, with the titles and the footer.
void snapshotGridInParts(const DBGrid& grid, bool moveToEnd, int firstRows, int partRows,
                         const std::function<bool(ExportTable&&)>& put) {
    const GridReader reader(grid);
    const int rows = reader.rowCount();
    int end = std::min(rows, std::max(firstRows, 0));
    ExportTable part = reader.rows(0, end);
    reader.addFooter(part);
    bool more = put(std::move(part));
    while (more && end < rows) {
        const int first = end;
        // At least one record is taken each time, so the loop advances even for a partRows of 0.
        // Comparing with what is left before adding keeps the sum within rows.
        end = first + std::min(rows - first, std::max(partRows, 1));
        more = put(reader.rows(first, end));
    }
    // Runs also when put ended the reading early, so the cursor ends in the same place either way.
    if (moveToEnd)
        reader.moveToEnd();
}

} // namespace sd
