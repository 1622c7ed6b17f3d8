/*
 * Copies what a grid displays into an ExportTable: font and colours, then the visible columns, the
 * query's rows and the footer. The column pass builds several lists in step, so that index i means
 * the same visible column in each of them, and addCell() combines them for every cell. Values come
 * from the query where their type can be kept, and from the grid where its formatting matters.
 */
#include "reports/GridSnapshot.h"

#include "data/Query.h"
#include "data/Schema.h"
#include "ui/DBGrid.h"

#include <QHeaderView>
#include <QTableView>

namespace sd {

namespace {

// ByValue picks the cell kind from the stored type; Shown uses the text the grid displays.
enum class ColumnKind { ByValue, Shown };

// Reads one cell into the table in the kind its stored value has. Plain values are shown as
// their text; money and yes/no cells take the grid's own text.
void addCell(ExportTable& table, const DBGrid& grid, const Query& query, int row, int gridColumn,
             int queryColumn, ColumnKind kind, bool money) {
    const QVariant value = query.value(row, queryColumn);
    if (!value.isValid() || value.isNull()) {
        table.addNull();
        return;
    }
    if (kind == ColumnKind::Shown) {
        const QString shown = grid.cellText(row, gridColumn);
        // Money keeps its number beside the displayed text just when it is stored as an integer.
        // Otherwise the text alone goes in, as for yes/no cells.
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
        // Reads the string inside the variant without a copy, which is valid because the case has
        // established its type.
        table.addText(*static_cast<const QString*>(value.constData()));
        return;
    default:
        table.addText(grid.cellText(row, gridColumn));
    }
}

} // namespace

ExportTable snapshotGrid(const DBGrid& grid, bool moveToEnd) {
    ExportTable table;
    table.name = grid.objectName();
    const QFont font = grid.view()->font();
    table.fontFamily = font.family();
    // pointSizeF() is -1 for a font sized in pixels; 9 points then stand in.
    table.fontPointSize = font.pointSizeF() > 0 ? font.pointSizeF() : 9;
    const QPalette palette = grid.view()->palette();
    table.textColor = palette.color(QPalette::Text);
    table.cellColor = palette.color(QPalette::Base);
    table.titleColor = palette.color(QPalette::Button);
    table.footerColor = palette.color(QPalette::Window);

    Query* query = grid.query();
    const QList<int> visible = grid.visibleColumns();
    const QList<GridColumn>& defined = grid.columns();
    QHeaderView* header = grid.view()->horizontalHeader();
    QList<ExportTable::Column> columns;
    QList<ColumnKind> kinds;
    QList<bool> money;
    QList<int> queryColumns;
    for (int c : visible) {
        ExportTable::Column column;
        QString field;
        // Columns past the defined ones map straight to the query's column of the same number.
        // With three defined, column 4 takes its field name and title from query column 4.
        if (c < defined.size()) {
            column.title = defined[c].title;
            field = defined[c].field;
        } else {
            field = query ? query->columnNames().value(c) : QString();
            column.title = field;
        }
        column.alignment = grid.columnAlignment(c);
        column.width = header->sectionSize(c);
        column.date = isDateColumn(field);
        columns << column;
        money << isMoneyColumn(field);
        kinds << (money.last() || isBooleanColumn(field) ? ColumnKind::Shown : ColumnKind::ByValue);
        // Without a query the index is -1, which is not used because the row count is then 0.
        queryColumns << (!query ? -1 : c < defined.size() ? query->columnIndex(field) : c);
    }
    table.setColumns(columns);

    const int rows = query ? query->recordCount() : 0;
    // Allows 6 for each cell: 100 rows of 5 columns give 3000. The cast comes before the
    // multiplication so that a large grid does not overflow int.
    table.reserveRows(rows, static_cast<qsizetype>(rows) * visible.size() * 6);
    for (int row = 0; row < rows; ++row) {
        for (int i = 0; i < visible.size(); ++i)
            addCell(table, grid, *query, row, visible[i], queryColumns[i], kinds[i], money[i]);
    }
    // Read as a dataset is read, first to last: the last row ends current, at the end of data.
    if (moveToEnd && query && rows > 0)
        query->last();

    if (grid.hasFooter()) {
        // The texts stay in a list of their own until setFooter() has run, because a cell's text
        // is a view that does not own its characters.
        QStringList texts;
        for (int c : visible)
            texts << grid.footerText(c);
        QList<ExportTable::Cell> footer;
        for (int i = 0; i < visible.size(); ++i) {
            const int c = visible[i];
            ExportTable::Cell cell;
            cell.text = texts[i];
            const GridColumn::Footer kind = c < defined.size() ? defined[c].footer : GridColumn::Footer::None;
            const std::optional<Money> number = grid.footerNumber(c);
            if ((kind == GridColumn::Footer::Count || kind == GridColumn::Footer::Sum ||
                 kind == GridColumn::Footer::SumWhere) &&
                number) {
                // A count is stored as Money as well, since footerNumber() returns that type for
                // it.
                cell.kind = ExportTable::Kind::Money;
                cell.integer = number->units();
            } else if (kind != GridColumn::Footer::None) {
                cell.kind = ExportTable::Kind::Text;
            }
            footer << cell;
        }
        table.setFooter(footer);
    }
    return table;
}

} // namespace sd
