#pragma once

#include "common/SchemaDescription.h"

#include "core/data/Money.h"
#include "core/data/RowCache.h"
#include "core/data/RowSort.h"
#include "core/data/RowStore.h"
#include "core/data/TableQuery.h"
#include "db/IntegerArray.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace sd {

class Database;

// A row of a table as a list showed it: its rowid and the values read then.
struct ShownRow {
    QString table;
    qint64 rowid = 0;
    QStringList columns;
    QVariantList values;
    bool isValid() const { return !table.isEmpty(); }
};

inline const QString kRecordGone = QStringLiteral("该记录已不存在！");
inline const QString kRecordChanged = QStringLiteral("该记录已被修改或删除，请重新检索！");

// True when `table` still stores the row as shown (values compared as the column compares them).
// Otherwise false with kRecordGone, kRecordChanged or the raw error of the statement.
bool checkShownRow(Database& db, const ShownRow& shown, QString* error = nullptr);

// A snapshot result set on the one connection: a client-side copy of the rows that can be
// scrolled both ways, counted, sorted in memory, and — when it is editable and reads a table
// query — edited or deleted row by row. Statements take positional `?` parameters only.
class Query : public QObject {
    Q_OBJECT
public:
    enum class State { Browse, Edit, Insert };

    Query(Database& db, const QString& name, QObject* parent = nullptr);

    Database& database() const { return m_db; }

    void close();
    // What open() runs: a statement, whose rows are all read at open, or a table query, whose
    // rows a large result fetches by rowid a page at a time.
    void setSql(const QString& sql, const QVariantList& params = {});
    void setTable(const TableQuery& table);
    // The statement run (for a table query the select it stands for) and its parameters.
    const QString& sql() const { return m_sql; }
    const QVariantList& params() const { return m_params; }
    // The rows of the table it reads can be edited, inserted and deleted; such a query opens
    // table queries only.
    void setEditable(bool editable) { m_editable = editable; }

    // Runs what was set last and holds its rows. On error the query stays closed.
    bool open(QString* error = nullptr);
    bool open(const QString& sql, const QVariantList& params, QString* error = nullptr);
    bool openTable(const TableQuery& table, QString* error = nullptr);
    // Runs an insert, update or delete; no rows come back.
    bool execSql(QString* error = nullptr);
    bool execSql(const QString& sql, const QVariantList& params, QString* error = nullptr);

    bool isOpen() const { return m_open; }
    bool isEmpty() const;
    int recordCount() const;
    int columnCount() const { return m_columns.size(); }
    const QStringList& columnNames() const { return m_columns; }
    // Whether the column holds amounts (kept as Money units, shown in yuan).
    bool isMoney(int column) const;
    // Whether the column holds yes/no flags (shown as 是/否).
    bool isBoolean(int column) const;
    // Every value of a row, for reading a row whole; valid until another row is asked for.
    const QVariantList& rowValues(int row) const { return rowAt(row); }
    // A value as the database holds it, without making a QVariant (for measuring many cells); its
    // bytes are valid until another row is asked for. False for a row being edited or inserted
    // and for one that cannot be read: value() has those.
    bool storedCell(int row, int column, Cell* out) const;
    // A value of the column as a grid shows it.
    QString displayTextOf(int column, const QVariant& value) const;
    // The text shown for values of the named column: a stored text in `shown` is shown as its
    // value, any other as it is. Kept over every later open of this query.
    void setShownText(const QString& column, const QHash<QString, QString>& shown);
    bool hasShownText(int column) const;
    int columnIndex(const QString& name) const; // -1 when missing; case-insensitive

    // Cursor: the current row, and the end-of-data / beginning-of-data flags of a dataset.
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    void first();
    void last();
    void next();
    void prior();

    QVariant value(int row, int column) const;
    // Display text of a cell: money with two decimals, yes/no as "是"/"否", null empty.
    QString displayText(int row, int column) const;
    // The current row's field; invalid when there is no current row or no such column.
    QVariant fieldValue(const QString& name) const;
    // The current row's field as text (money without trailing zeros); empty when none.
    QString fieldText(const QString& name) const;

    // Sorts the rows of the result by the given columns (the current row stays current).
    void sortRows(const SortKeys& keys);
    // Exact sum of a whole-number (or money) column over every row of the result; nothing on error,
    // and nothing with `overflow` set when the sum leaves the 64-bit range (never a wrapped figure).
    std::optional<qint64> columnSum(int column, bool* overflow = nullptr) const;
    // The same over the rows whose `conditionColumn` equals `equals` only.
    std::optional<qint64> columnSumWhere(int column, int conditionColumn, const QVariant& equals,
                                         bool* overflow = nullptr) const;
    // A footer's total of the column: columnSum (or columnSumWhere) of amounts as they are, of whole
    // numbers as yuan; nothing when out of range. Zero for a column the result does not have.
    std::optional<Money> footerSum(int column) const;
    std::optional<Money> footerSumWhere(int column, int conditionColumn, const QVariant& equals) const;
    // True for a table query: rows are fetched by rowid as they are needed rather than all at open.
    bool isLazy() const { return m_lazy; }

    // Editing the table of an editable query's table query.
    State state() const { return m_state; }
    bool isEditable() const { return m_editable; }
    void append();
    void edit();
    void setFieldValue(int column, const QVariant& value);
    bool post(QString* error = nullptr);
    void cancel();
    // Deletes the current row only while the table still stores it as shown (checkShownRow).
    bool deleteCurrent(QString* error = nullptr);
    // The current row as shown; invalid unless the result reads a table query.
    ShownRow shownRow() const;
    // Reads the current row again from its table, e.g. after it was saved from a dialog.
    void reloadCurrent();

signals:
    void aboutToReset();
    void wasReset();
    void rowChanged(int row);
    void aboutToInsertRow(int row);
    void rowInserted(int row);
    void aboutToRemoveRow(int row);
    void rowRemoved(int row);
    void currentChanged(int row);
    void stateChanged();
    // A pending edit could not be written when the cursor tried to leave the row.
    void postFailed(const QString& error);

private:
    void resetTo(bool open);
    void setColumns(const QStringList& columns, const QList<schema::Kind>& kinds);
    void moveTo(int row, bool eof, bool bof);
    bool openEager(QString* error);
    bool openLazy(const TableQuery& table, QString* error);
    const QVariantList& rowAt(int row) const;
    const RowStore* storedRow(int row, int* index) const;
    void fetchPage(int row) const;
    bool visitRowsAtHand(const std::function<bool(const RowStore&, int)>& visit) const;
    bool lazySortOrder(const SortKeys& keys, RowIds* out) const;

    Database& m_db;
    QString m_sql;
    QVariantList m_params;
    std::optional<TableQuery> m_tableQuery;
    bool m_editable = false;
    bool m_open = false;
    QStringList m_columns;
    enum class ColumnKind : quint8 { Plain, Money, Boolean };
    std::vector<ColumnKind> m_kinds;                     // by column, as displayText shows it
    QHash<QString, QHash<QString, QString>> m_shownText; // by column name, see setShownText

    // Results of a table query hold only the rowids in result order and fetch rows by rowid a
    // page at a time; a statement is read whole at open.
    bool m_lazy = false;
    QString m_table;
    QString m_source;     // the table and condition without the order
    bool m_whole = false; // every row was read at open
    // Column sums (none: out of the 64-bit range) until the rows change.
    mutable QHash<int, std::optional<qint64>> m_sums;
    RowIds m_ids;
    mutable RowCache m_cache;              // rows of a table query read so far
    QHash<qint64, QVariantList> m_pending; // rows being edited or inserted, by rowid
    qint64 m_nextTempId = -1;
    RowStore m_rows;                // eager results
    mutable QVariantList m_rowRead; // what rowAt() gave last

    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    State m_state = State::Browse;
};

} // namespace sd
