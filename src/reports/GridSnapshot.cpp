#include "reports/GridSnapshot.h"

#include "data/Query.h"
#include "data/Schema.h"
#include "ui/DBGrid.h"

#include <QHeaderView>
#include <QTableView>

namespace sd {

namespace {

enum class ColumnKind { ByValue, Money, Shown };

// Reads one cell into the table in the kind its stored value has.
void addCell(ExportTable& table, const DBGrid& grid, int row, int column, ColumnKind kind) {
    const QVariant value = grid.cellValue(row, column);
    if (!value.isValid() || value.isNull()) {
        table.addNull();
        return;
    }
    const QString shown = grid.cellText(row, column);
    switch (kind) {
    case ColumnKind::Money:
        table.addMoney(value.toLongLong(), shown);
        return;
    case ColumnKind::Shown:
        table.addText(shown);
        return;
    case ColumnKind::ByValue:
        break;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
        table.addInteger(value.toLongLong(), shown);
        return;
    case QMetaType::Double:
        table.addReal(value.toDouble(), shown);
        return;
    default:
        table.addText(shown);
    }
}

} // namespace

ExportTable snapshotGrid(const DBGrid& grid, bool walkQuery) {
    ExportTable table;
    table.name = grid.objectName();
    const QFont font = grid.view()->font();
    table.fontFamily = font.family();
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
    for (int c : visible) {
        ExportTable::Column column;
        QString field;
        if (c < defined.size()) {
            column.title = defined[c].title;
            column.alignment = defined[c].alignment;
            field = defined[c].field;
        } else {
            field = query ? query->columnNames().value(c) : QString();
            column.title = field;
        }
        column.width = header->sectionSize(c);
        columns << column;
        kinds << (isMoneyColumn(field)     ? ColumnKind::Money
                  : isBooleanColumn(field) ? ColumnKind::Shown
                                           : ColumnKind::ByValue);
    }
    table.setColumns(columns);

    const int rows = query ? query->recordCount() : 0;
    table.reserveRows(rows, static_cast<qsizetype>(rows) * visible.size() * 6);
    auto readRow = [&](int row) {
        for (int i = 0; i < visible.size(); ++i)
            addCell(table, grid, row, visible[i], kinds[i]);
    };
    if (walkQuery && query && rows > 0) {
        // The cursor only fails to move when a pending edit cannot be posted; stop rather than spin.
        int expected = 0;
        for (query->first(); !query->eof() && query->currentRow() == expected; query->next())
            readRow(expected++);
    } else {
        for (int row = 0; row < rows; ++row)
            readRow(row);
    }

    if (grid.hasFooter()) {
        QStringList texts;
        for (int c : visible)
            texts << grid.footerText(c);
        QList<ExportTable::Cell> footer;
        for (int i = 0; i < visible.size(); ++i) {
            const int c = visible[i];
            ExportTable::Cell cell;
            cell.text = texts[i];
            const GridColumn::Footer kind = c < defined.size() ? defined[c].footer : GridColumn::Footer::None;
            if (kind == GridColumn::Footer::Count || kind == GridColumn::Footer::Sum) {
                cell.kind = ExportTable::Kind::Money;
                cell.integer = grid.footerNumber(c).value_or(Money()).units();
            } else if (kind == GridColumn::Footer::Text) {
                cell.kind = ExportTable::Kind::Text;
            }
            footer << cell;
        }
        table.setFooter(footer);
    }
    return table;
}

} // namespace sd
