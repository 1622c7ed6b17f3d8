#include "data/Query.h"

#include "common/Database.h"
#include "common/DatabaseBackend.h"
#include "data/AuditLog.h"
#include "data/Money.h"
#include "data/Schema.h"

#include <QSet>
#include <algorithm>
#include <bit>
#include <charconv>
#include <memory>
#include <numeric>

namespace sd {

namespace {

const QString kRowidColumn = QStringLiteral("__rowid");
constexpr int kPageRows = 256;
constexpr int kCacheRows = 4096;
// A result up to this size is read whole at open, in the one pass that finds its rows.
constexpr size_t kWholeRows = 4 * kPageRows;

int compareValues(const QVariant& a, const QVariant& b) {
    bool aNull = !a.isValid() || a.isNull();
    bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    bool aNum = a.typeId() == QMetaType::LongLong || a.typeId() == QMetaType::Double;
    bool bNum = b.typeId() == QMetaType::LongLong || b.typeId() == QMetaType::Double;
    if (aNum && bNum) {
        if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong)
            return a.toLongLong() < b.toLongLong() ? -1 : (a.toLongLong() > b.toLongLong() ? 1 : 0);
        return a.toDouble() < b.toDouble() ? -1 : (a.toDouble() > b.toDouble() ? 1 : 0);
    }
    if (aNum != bNum)
        return aNum ? -1 : 1;
    return a.toString().compare(b.toString());
}

// The values of one sort column for every row of a large result, ordered as compareValues orders
// the QVariants they stand for: a kind and eight bytes a row, and text only for rows that hold text.
class SortColumn {
public:
    enum Kind : unsigned char { Null, Integer, Real, Text };

    explicit SortColumn(size_t rows) : m_kinds(rows, Null), m_numbers(rows, 0) {}

    // Makes room for one more value, null until set; its index.
    size_t append() {
        m_kinds.push_back(Null);
        m_numbers.push_back(0);
        if (!m_texts.empty())
            m_texts.emplace_back();
        return m_kinds.size() - 1;
    }

    void setInteger(size_t row, qint64 v) {
        m_kinds[row] = Integer;
        m_numbers[row] = v;
    }
    void set(size_t row, const RowStore& rows, int at, int column) {
        const Cell cell = rows.cell(at, column);
        if (cell.kind == Cell::Kind::Integer)
            setInteger(row, cell.integer);
        else
            set(row, rows.value(at, column));
    }
    void set(size_t row, const QVariant& v) {
        if (!v.isValid() || v.isNull()) {
            m_kinds[row] = Null;
        } else if (v.typeId() == QMetaType::LongLong) {
            setInteger(row, v.toLongLong());
        } else if (v.typeId() == QMetaType::Double) {
            m_kinds[row] = Real;
            m_numbers[row] = std::bit_cast<qint64>(v.toDouble());
        } else {
            if (m_texts.empty())
                m_texts.resize(m_kinds.size());
            m_kinds[row] = Text;
            m_texts[row] = v.toString();
        }
    }
    int compare(size_t a, size_t b) const {
        const Kind ka = m_kinds[a];
        const Kind kb = m_kinds[b];
        if (ka == Integer && kb == Integer)
            return m_numbers[a] < m_numbers[b] ? -1 : (m_numbers[a] > m_numbers[b] ? 1 : 0);
        if (ka == Null || kb == Null)
            return ka == kb ? 0 : (ka == Null ? -1 : 1);
        const bool aNum = ka != Text;
        const bool bNum = kb != Text;
        if (aNum && bNum) {
            const double x = number(a);
            const double y = number(b);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        if (aNum != bNum)
            return aNum ? -1 : 1;
        return m_texts[a].compare(m_texts[b]);
    }

private:
    double number(size_t row) const {
        return m_kinds[row] == Integer ? static_cast<double>(m_numbers[row])
                                       : std::bit_cast<double>(m_numbers[row]);
    }

    std::vector<Kind> m_kinds;
    std::vector<qint64> m_numbers; // an integer, or the bits of a real
    std::vector<QString> m_texts;
};

// Adds a value to an exact sum as a footer counts it (null counts nothing); false when the sum
// would leave the 64-bit range.
bool addExact(qint64& sum, const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return true;
    return !__builtin_add_overflow(sum, v.toLongLong(), &sum);
}

// Exact sums of some columns kept as the rows of a result go by; a sum that leaves the 64-bit
// range is marked as such, never wrapped.
struct Totals {
    QList<int> columns; // the summed columns of the result
    std::vector<qint64> sums;
    std::vector<char> overflow;

    void clear() {
        sums.assign(static_cast<size_t>(columns.size()), 0);
        overflow.assign(static_cast<size_t>(columns.size()), 0);
    }
    void add(size_t i, const QVariant& v) {
        if (!overflow[i] && !addExact(sums[i], v))
            overflow[i] = 1;
    }
    // One value: a whole number is added as it is, anything else as addExact reads it.
    void addCell(size_t k, const Cell& cell) {
        if (overflow[k] || cell.kind == Cell::Kind::Null)
            return;
        if (cell.kind != Cell::Kind::Integer)
            add(k, cell.toVariant());
        else if (__builtin_add_overflow(sums[k], cell.integer, &sums[k]))
            overflow[k] = 1;
    }
    void addStored(const RowStore& rows, int row) {
        for (qsizetype i = 0; i < columns.size(); ++i)
            addCell(static_cast<size_t>(i), rows.cell(row, columns[i]));
    }
    // The current row of a statement that holds the rowid first, then either every column of the
    // result or (`packed`) the summed columns alone.
    void addFrom(const Statement& st, bool packed) {
        for (qsizetype i = 0; i < columns.size(); ++i)
            addCell(static_cast<size_t>(i), st.cell(1 + (packed ? static_cast<int>(i) : columns[i])));
    }
    std::optional<qint64> result(qsizetype i) const {
        const size_t k = static_cast<size_t>(i);
        return overflow[k] ? std::nullopt : std::optional<qint64>(sums[k]);
    }
};

// True when the planner answers the statement from indexes alone, without reading the table's rows.
bool servedByIndexAlone(Database& db, const QString& sql) {
    return db.backend().servedByIndexAlone(db, sql);
}

// A sum as the database gave it: SQLite fails rather than wrap, while a server's sum of whole
// numbers is exact at any size and comes back as a fraction-free decimal, read as a double once it
// leaves the 64-bit range.
bool fitsExactly(const Database& db, const QVariant& sum) {
    return db.backend().sumIsExact(sum);
}

// The most rows a result from `table` can hold: its highest rowid (rowids of the shop's tables are
// positive and unique), at least `atLeast`, at most 32 M.
size_t rowidBound(Database& db, const QString& table, size_t atLeast) {
    constexpr qint64 kMost = qint64(1) << 25;
    const qint64 highest =
        db.scalar(QStringLiteral("select max(rowid) from ") + quotedName(table)).toLongLong();
    return static_cast<size_t>(
        std::clamp(highest, static_cast<qint64>(atLeast), std::max(kMost, qint64(atLeast))));
}

const QVariantList& emptyRow() {
    static const QVariantList row;
    return row;
}

} // namespace

bool checkShownRow(Database& db, const ShownRow& shown, QString* error) {
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!shown.isValid() || shown.columns.size() != shown.values.size())
        return fail(kRecordGone);
    QString sql =
        QStringLiteral("select count(*) from ") + quotedName(shown.table) + QStringLiteral(" where rowid=?");
    QVariantList params{shown.rowid};
    for (int i = 0; i < shown.columns.size(); ++i) {
        sql += QStringLiteral(" and ") + db.backend().nullSafeEquals(quotedName(shown.columns[i]));
        params << shown.values[i];
    }
    QString err;
    const QVariant same = db.scalar(sql, params, &err);
    if (!same.isValid())
        return fail(err);
    if (same.toLongLong() > 0)
        return true;
    const QVariant stored = db.scalar(QStringLiteral("select count(*) from ") + quotedName(shown.table) +
                                          QStringLiteral(" where rowid=?"),
                                      {shown.rowid}, &err);
    if (!stored.isValid())
        return fail(err);
    return fail(stored.toLongLong() > 0 ? kRecordChanged : kRecordGone);
}

Query::Query(Database& db, const QString& name, QObject* parent) : QObject(parent), m_db(db) {
    setObjectName(name);
}

void Query::close() {
    if (!m_open && m_ids.empty() && m_rows.rowCount() == 0 && m_columns.isEmpty())
        return;
    resetTo(false);
}

void Query::setSql(const QString& sql, const QVariantList& params) {
    m_sql = sql;
    m_params = params;
    m_tableQuery.reset();
}

void Query::setTable(const TableQuery& table) {
    m_sql = table.sql();
    m_params = table.params;
    m_tableQuery = table;
}

int Query::columnIndex(const QString& name) const {
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool Query::open(QString* error) {
    if (m_tableQuery)
        return openLazy(*m_tableQuery, error);
    if (isEditable()) {
        if (error)
            *error = QStringLiteral("an editable result must read a table query");
        resetTo(false);
        return false;
    }
    return openEager(error);
}

// The previous result stays until the new one replaces it (or a failure empties the query): its
// views are reset once, not twice.
bool Query::open(const QString& sql, const QVariantList& params, QString* error) {
    setSql(sql, params);
    return open(error);
}

bool Query::openTable(const TableQuery& table, QString* error) {
    setTable(table);
    return open(error);
}

bool Query::openEager(QString* error) {
    Statement st(m_db, m_sql);
    st.bindAll(m_params);
    QStringList columns;
    RowStore rows;
    if (st.isValid()) {
        for (int i = 0; i < st.columnCount(); ++i)
            columns << st.columnName(i);
        rows.reset(static_cast<int>(columns.size()));
        while (st.next())
            rows.appendFrom(st, 0);
    }
    if (!st.isValid() || st.hasError()) {
        if (error)
            *error = st.error();
        resetTo(false);
        return false;
    }
    emit aboutToReset();
    m_lazy = false;
    m_whole = false;
    m_sums.clear();
    m_table.clear();
    m_source.clear();
    m_ids.clear();
    clearCache();
    m_pending.clear();
    setColumns(columns);
    m_rows = std::move(rows);
    m_open = true;
    m_state = State::Browse;
    m_current = m_rows.rowCount() == 0 ? -1 : 0;
    m_eof = m_bof = m_rows.rowCount() == 0;
    emit wasReset();
    emit currentChanged(m_current);
    return true;
}

bool Query::openLazy(const TableQuery& table, QString* error) {
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        resetTo(false);
        return false;
    };
    // Without an order of its own the result keeps the table's order, as "select *" shows it:
    // the rowids are sorted here, so the database may read the rows in whatever order is quickest.
    const QString source = table.source();
    const QString order = table.orderBy.isEmpty() ? QString() : QStringLiteral(" order by ") + table.orderBy;

    // First the rows themselves, as far as a small result goes: most results end there, read with
    // their footer sums in a single pass. A server sends a statement's whole result at once, so it
    // is asked for no more than that.
    const QString limit = m_db.backend().firstRowsLimit(static_cast<int>(kWholeRows + 1));
    // Then the rest cannot come from the same statement.
    const bool allLimited = !limit.isEmpty();
    Statement all(m_db, QStringLiteral("select rowid, ") + table.columnList() + QStringLiteral(" from ") +
                            source + order + limit);
    if (!all.isValid())
        return fail(all.error());
    all.bindAll(table.params);
    QStringList columns;
    for (int i = 1; i < all.columnCount(); ++i)
        columns << all.columnName(i);
    Totals totals;
    for (int i = 0; i < columns.size(); ++i) {
        if (isMoneyColumn(columns[i]))
            totals.columns << i;
    }
    totals.clear();
    std::vector<qint64> ids;
    RowStore rows;
    rows.reset(static_cast<int>(columns.size()));
    while (ids.size() <= kWholeRows && all.next()) {
        totals.addStored(rows, rows.appendFrom(all, 1));
        ids.push_back(all.integer(0));
    }
    if (all.hasError())
        return fail(all.error());
    const bool whole = ids.size() <= kWholeRows;
    std::vector<qint64> firstIds = ids;
    if (!whole) {
        // A larger result goes on with its rowids and sums alone: from an index holding them when
        // there is one (a whole table's rows need not be decrypted), else from the same statement.
        QString narrowColumns;
        for (int c : totals.columns)
            narrowColumns += QLatin1Char(',') + quotedName(columns[c]);
        const QString narrowSql =
            QStringLiteral("select rowid") + narrowColumns + QStringLiteral(" from ") + source + order;
        const QString idSql = QStringLiteral("select rowid from ") + source + order;
        const bool withSums = servedByIndexAlone(m_db, narrowSql);
        RowidScan scan;
        const bool inside = withSums || servedByIndexAlone(m_db, idSql);
        // Room for every rowid at once: a list grown by doubling moved a million rowids again at
        // each step and faulted in fresh memory for each copy.
        if (inside)
            scan.ids.reserve(rowidBound(m_db, table.table, ids.size()));
        if ((inside || allLimited) &&
            m_db.gatherRowids(withSums ? narrowSql : idSql, table.params,
                              withSums ? static_cast<int>(totals.columns.size()) : 0, &scan) &&
            (table.orderBy.isEmpty() || (scan.ids.size() >= firstIds.size() &&
                                         std::equal(firstIds.begin(), firstIds.end(), scan.ids.begin())))) {
            ids = std::move(scan.ids);
            totals.sums = std::move(scan.sums);
            totals.overflow = std::move(scan.overflow);
            // Sums the gathering did not give are asked of the database when a footer wants them.
            if (!withSums)
                totals.columns.clear();
        } else if (inside || allLimited) {
            Statement narrow(m_db, withSums ? narrowSql : idSql);
            narrow.bindAll(table.params);
            ids.clear();
            totals.clear();
            while (narrow.next()) {
                ids.push_back(narrow.integer(0));
                if (withSums)
                    totals.addFrom(narrow, true);
            }
            if (!narrow.isValid() || narrow.hasError())
                return fail(narrow.error());
            // Sums the index cannot give are asked of the database when a footer wants them.
            if (!withSums)
                totals.columns.clear();
        } else {
            while (all.next()) {
                ids.push_back(all.integer(0));
                totals.addFrom(all, false);
            }
            if (all.hasError())
                return fail(all.error());
        }
    }
    if (table.orderBy.isEmpty())
        std::sort(ids.begin(), ids.end());
    emit aboutToReset();
    m_lazy = true;
    m_whole = whole;
    m_sums.clear();
    for (int i = 0; i < totals.columns.size(); ++i)
        m_sums.insert(totals.columns[i], totals.result(i));
    m_table = table.table;
    m_source = source;
    m_ids = std::move(ids);
    m_pending.clear();
    m_rows.reset(0);
    setColumns(columns);
    m_cached.clear();
    m_cached.reserve(static_cast<qsizetype>(firstIds.size()));
    for (size_t i = 0; i < firstIds.size(); ++i)
        m_cached.insert(firstIds[i], static_cast<int>(i));
    m_cacheRows = std::move(rows);
    // The first page is read at once, so a large result's first rows are a true snapshot of the
    // moment it opened (a whole result is at hand already).
    if (!m_ids.empty() && !whole)
        fetchPage(0);
    m_open = true;
    m_state = State::Browse;
    m_current = m_ids.empty() ? -1 : 0;
    m_eof = m_bof = m_ids.empty();
    emit wasReset();
    emit currentChanged(m_current);
    return true;
}

bool Query::execSql(QString* error) {
    return m_db.exec(m_sql, m_params, error);
}

bool Query::execSql(const QString& sql, const QVariantList& params, QString* error) {
    close();
    setSql(sql, params);
    return execSql(error);
}

int Query::recordCount() const {
    return m_lazy ? static_cast<int>(m_ids.size()) : m_rows.rowCount();
}

bool Query::isEmpty() const {
    return recordCount() == 0;
}

void Query::resetTo(bool open) {
    emit aboutToReset();
    m_open = open;
    m_lazy = false;
    m_whole = false;
    m_sums.clear();
    setColumns({});
    m_rows.reset(0);
    m_ids.clear();
    clearCache();
    m_pending.clear();
    m_current = -1;
    m_eof = m_bof = true;
    m_state = State::Browse;
    emit wasReset();
    emit currentChanged(-1);
}

void Query::clearCache() const {
    m_cached.clear();
    m_cacheRows.reset(static_cast<int>(m_columns.size()));
}

void Query::insertIntoCache(qint64 id, const QVariantList& values) const {
    m_cached.insert(id, m_cacheRows.append(values));
}

void Query::fetchPage(int row) const {
    int first = row - row % kPageRows;
    int last = std::min(recordCount(), first + kPageRows);
    QVariantList wanted;
    for (int i = first; i < last; ++i) {
        qint64 id = m_ids[static_cast<size_t>(i)];
        if (id > 0 && !m_cached.contains(id) && !m_pending.contains(id))
            wanted << id;
    }
    if (wanted.isEmpty())
        return;
    if (m_cacheRows.rowCount() + wanted.size() > kCacheRows)
        clearCache(); // rows come back a page at a time when they are shown again
    QString marks = QStringLiteral("?");
    for (int i = 1; i < wanted.size(); ++i)
        marks += QStringLiteral(",?");
    Statement st(m_db, QStringLiteral("select rowid, ") + TableQuery(m_table).columnList() +
                           QStringLiteral(" from ") + quotedName(m_table) +
                           QStringLiteral(" where rowid in (") + marks + QLatin1Char(')'));
    st.bindAll(wanted);
    QSet<qint64> found;
    while (st.next()) {
        const qint64 id = st.integer(0);
        found.insert(id);
        m_cached.insert(id, m_cacheRows.appendFrom(st, 1));
    }
    // A row deleted elsewhere since the result was opened shows as empty.
    for (const QVariant& id : wanted) {
        if (!found.contains(id.toLongLong())) {
            insertIntoCache(id.toLongLong(), QVariantList(m_columns.size()));
        }
    }
}

const RowStore* Query::storedRow(int row, int* index) const {
    if (row < 0 || row >= recordCount())
        return nullptr;
    if (!m_lazy) {
        *index = row;
        return &m_rows;
    }
    const qint64 id = m_ids[static_cast<size_t>(row)];
    if (m_pending.contains(id))
        return nullptr;
    auto it = m_cached.constFind(id);
    if (it == m_cached.constEnd()) {
        fetchPage(row);
        it = m_cached.constFind(id);
        if (it == m_cached.constEnd())
            return nullptr;
    }
    *index = *it;
    return &m_cacheRows;
}

const QVariantList& Query::rowAt(int row) const {
    if (row < 0 || row >= recordCount())
        return emptyRow();
    if (m_lazy) {
        if (auto it = m_pending.constFind(m_ids[static_cast<size_t>(row)]); it != m_pending.constEnd())
            return *it;
    }
    int index = 0;
    const RowStore* rows = storedRow(row, &index);
    if (!rows)
        return emptyRow();
    rows->readRow(index, &m_rowRead);
    return m_rowRead;
}

bool Query::storedCell(int row, int column, Cell* out) const {
    int index = 0;
    const RowStore* rows = column >= 0 && column < m_columns.size() ? storedRow(row, &index) : nullptr;
    if (!rows)
        return false;
    *out = rows->cell(index, column);
    return true;
}

void Query::moveTo(int row, bool eof, bool bof) {
    if (m_state != State::Browse && row != m_current) {
        QString err;
        if (!post(&err)) {
            emit postFailed(err);
            emit currentChanged(m_current);
            return;
        }
    }
    bool changed = row != m_current;
    m_current = row;
    m_eof = eof;
    m_bof = bof;
    if (changed)
        emit currentChanged(row);
}

void Query::setCurrentRow(int row) {
    if (isEmpty())
        return;
    row = std::clamp(row, 0, recordCount() - 1);
    moveTo(row, false, false);
}

void Query::first() {
    if (!isEmpty())
        moveTo(0, false, true);
}

void Query::last() {
    if (!isEmpty())
        moveTo(recordCount() - 1, true, false);
}

void Query::next() {
    if (isEmpty())
        return;
    if (m_current + 1 >= recordCount())
        moveTo(m_current, true, false);
    else
        moveTo(m_current + 1, false, false);
}

void Query::prior() {
    if (isEmpty())
        return;
    if (m_current <= 0)
        moveTo(0, false, true);
    else
        moveTo(m_current - 1, false, false);
}

QVariant Query::value(int row, int column) const {
    if (column < 0 || column >= m_columns.size())
        return {};
    int index = 0;
    if (const RowStore* rows = storedRow(row, &index))
        return rows->value(index, column);
    const QVariantList& values = rowAt(row);
    return column < values.size() ? values[column] : QVariant();
}

void Query::setColumns(const QStringList& columns) {
    if (columns == m_columns && m_kinds.size() == static_cast<size_t>(columns.size()))
        return; // the same statement again
    m_columns = columns;
    // Asked for every cell shown: worked out once per result.
    m_kinds.clear();
    m_kinds.reserve(static_cast<size_t>(columns.size()));
    for (const QString& name : columns) {
        m_kinds.push_back(isMoneyColumn(name)     ? ColumnKind::Money
                          : isBooleanColumn(name) ? ColumnKind::Boolean
                                                  : ColumnKind::Plain);
    }
}

bool Query::isMoney(int column) const {
    return column >= 0 && static_cast<size_t>(column) < m_kinds.size() &&
           m_kinds[static_cast<size_t>(column)] == ColumnKind::Money;
}

bool Query::isBoolean(int column) const {
    return column >= 0 && static_cast<size_t>(column) < m_kinds.size() &&
           m_kinds[static_cast<size_t>(column)] == ColumnKind::Boolean;
}

QString Query::displayText(int row, int column) const {
    // Straight from the stored value for the common kinds; displayTextOf decides the rest.
    Cell cell;
    if (storedCell(row, column, &cell)) {
        const ColumnKind kind = m_kinds[static_cast<size_t>(column)];
        switch (cell.kind) {
        case Cell::Kind::Null:
            return {};
        case Cell::Kind::Text:
            if (kind == ColumnKind::Plain)
                return QString::fromUtf8(cell.data, cell.size);
            break;
        case Cell::Kind::Integer:
            if (kind == ColumnKind::Money)
                return Money::fromUnits(cell.integer).toString(2);
            if (kind == ColumnKind::Boolean)
                return cell.integer != 0 ? QStringLiteral("是") : QStringLiteral("否");
            return QString::number(cell.integer);
        case Cell::Kind::Real:
        case Cell::Kind::Blob:
            break;
        }
    }
    return displayTextOf(column, value(row, column));
}

QString Query::displayTextOf(int column, const QVariant& v) const {
    if (!v.isValid() || v.isNull() || column < 0 || static_cast<size_t>(column) >= m_kinds.size())
        return {};
    switch (m_kinds[static_cast<size_t>(column)]) {
    case ColumnKind::Money:
        if (auto m = Money::fromVariant(v))
            return m->toString(2);
        return v.toString();
    case ColumnKind::Boolean:
        return v.toLongLong() != 0 ? QStringLiteral("是") : QStringLiteral("否");
    case ColumnKind::Plain:
        break;
    }
    return v.toString();
}

QVariant Query::fieldValue(const QString& name) const {
    return value(m_current, columnIndex(name));
}

QString Query::fieldText(const QString& name) const {
    int column = columnIndex(name);
    QVariant v = value(m_current, column);
    if (!v.isValid() || v.isNull())
        return {};
    if (isMoney(column)) {
        if (auto m = Money::fromVariant(v))
            return m->toPlainString();
    }
    return v.toString();
}

// Every row of a result held in memory (read whole at open), until `visit` says stop. For a table
// query these are what the table holds for the listed rows (a new row not posted yet is not in the
// table), as the database would see them. False when some rows are not at hand.
bool Query::visitRowsAtHand(const std::function<bool(const RowStore&, int)>& visit) const {
    if (!m_lazy) {
        for (int row = 0; row < m_rows.rowCount(); ++row) {
            if (!visit(m_rows, row))
                break;
        }
        return true;
    }
    if (!m_whole)
        return false;
    for (qint64 id : m_ids) {
        if (id < 0)
            continue;
        auto it = m_cached.constFind(id);
        if (it == m_cached.constEnd())
            return false;
        if (!visit(m_cacheRows, *it))
            break;
    }
    return true;
}

std::optional<qint64> Query::columnSum(int column, bool* overflow) const {
    if (overflow)
        *overflow = false;
    if (column < 0 || column >= m_columns.size())
        return std::nullopt;
    auto outOfRange = [overflow] {
        if (overflow)
            *overflow = true;
        return std::nullopt;
    };
    qint64 sum = 0;
    bool wrapped = false;
    auto add = [&](const RowStore& rows, int row) {
        const Cell cell = rows.cell(row, column);
        if (cell.kind == Cell::Kind::Integer)
            wrapped = __builtin_add_overflow(sum, cell.integer, &sum);
        else if (cell.kind != Cell::Kind::Null)
            wrapped = !addExact(sum, rows.value(row, column));
        return !wrapped;
    };
    if (!m_lazy) {
        visitRowsAtHand(add);
        return wrapped ? outOfRange() : std::optional<qint64>(sum);
    }
    // Kept from the pass that read the result, until its rows change (a sort leaves them alone).
    if (auto it = m_sums.constFind(column); it != m_sums.constEnd())
        return *it ? *it : outOfRange();
    if (visitRowsAtHand(add) || wrapped)
        return wrapped ? outOfRange() : std::optional<qint64>(sum);
    sum = 0;
    // One pass adds up the asked column and every money column: footers usually want several.
    QList<int> summed = {column};
    for (int i = 0; i < m_columns.size(); ++i) {
        if (i != column && isMoney(i))
            summed << i;
    }
    auto sumOf = [&](const QList<int>& columns) {
        QStringList terms;
        for (int c : columns)
            terms << QStringLiteral("coalesce(sum(") + quotedName(m_columns[c]) + QStringLiteral("), 0)");
        // Without the result's order: a sum visits its rows in whatever order is quickest.
        const QString select =
            QStringLiteral("select ") + terms.join(QLatin1Char(',')) + QStringLiteral(" from ");
        auto st = std::make_unique<Statement>(m_db, select + m_source);
        if (!st->isValid())
            st = std::make_unique<Statement>(m_db, select + QLatin1Char('(') + m_sql + QLatin1Char(')'));
        st->bindAll(m_params);
        return st;
    };
    // SQLite's sum() fails rather than wrap; then the asked column alone tells whether it was the one.
    const QLatin1String overflowText("integer overflow");
    std::unique_ptr<Statement> st = sumOf(summed);
    bool ok = st->next();
    if (!ok && summed.size() > 1 && st->error().contains(overflowText)) {
        summed = {column};
        st = sumOf(summed);
        ok = st->next();
    }
    if (!ok) {
        if (!st->error().contains(overflowText))
            return std::nullopt;
        m_sums.insert(column, std::nullopt);
        return outOfRange();
    }
    for (int i = 0; i < summed.size(); ++i) {
        const QVariant total = st->value(i);
        m_sums.insert(summed[i],
                      fitsExactly(m_db, total) ? std::optional<qint64>(total.toLongLong()) : std::nullopt);
    }
    if (!m_sums.value(column))
        return outOfRange();
    return m_sums.value(column);
}

std::optional<qint64> Query::columnSumWhere(int column, int conditionColumn, const QVariant& equals,
                                            bool* overflow) const {
    if (overflow)
        *overflow = false;
    if (column < 0 || column >= m_columns.size() || conditionColumn < 0 ||
        conditionColumn >= m_columns.size())
        return std::nullopt;
    qint64 sum = 0;
    bool wrapped = false;
    auto add = [&](const RowStore& rows, int row) {
        if (compareValues(rows.value(row, conditionColumn), equals) != 0)
            return true;
        const QVariant v = rows.value(row, column);
        if (!v.isValid() || v.isNull())
            return true;
        wrapped = __builtin_add_overflow(sum, v.toLongLong(), &sum);
        return !wrapped;
    };
    auto result = [&]() -> std::optional<qint64> {
        if (overflow)
            *overflow = wrapped;
        return wrapped ? std::nullopt : std::optional<qint64>(sum);
    };
    if (visitRowsAtHand(add) || wrapped)
        return result();
    sum = 0;
    Statement st(m_db, QStringLiteral("select coalesce(sum(case when ") +
                           quotedName(m_columns[conditionColumn]) + QStringLiteral("=? then ") +
                           quotedName(m_columns[column]) + QStringLiteral(" end), 0) from ") + m_source);
    st.bindAll(QVariantList{equals} + m_params);
    if (!st.next()) {
        if (overflow)
            *overflow = st.error().contains(QLatin1String("integer overflow"));
        return std::nullopt;
    }
    if (!fitsExactly(m_db, st.value(0))) {
        if (overflow)
            *overflow = true;
        return std::nullopt;
    }
    return st.value(0).toLongLong();
}

bool Query::lazySortOrder(const QList<QPair<int, Qt::SortOrder>>& keys, std::vector<qint64>* out) const {
    // The key values of every row, and where each row's values are: from the rows at hand when the
    // result was read whole, otherwise from one pass over the result that reads only the key columns.
    const size_t n = m_ids.size();
    std::vector<SortColumn> values(static_cast<size_t>(keys.size()), SortColumn(n));
    std::vector<quint32> valuesOf(n);
    std::iota(valuesOf.begin(), valuesOf.end(), quint32(0));
    bool atHand = m_whole;
    for (size_t i = 0; atHand && i < n; ++i) {
        auto it = m_cached.constFind(m_ids[i]);
        if (it == m_cached.constEnd()) {
            atHand = false;
            break;
        }
        for (qsizetype k = 0; k < keys.size(); ++k)
            values[static_cast<size_t>(k)].set(i, m_cacheRows, *it, keys[k].first);
    }
    if (!atHand) {
        values.assign(static_cast<size_t>(keys.size()), SortColumn(0));
        QStringList names;
        for (const auto& key : keys)
            names << quotedName(m_columns[key.first]);
        const QString select =
            QStringLiteral("select rowid, ") + names.join(QLatin1Char(',')) + QStringLiteral(" from ");
        // The order is what is being replaced; following it could mean one lookup per row.
        auto st = std::make_unique<Statement>(m_db, select + m_source);
        if (st->isValid())
            st->bindAll(m_params);
        else // every row of the table; those not in the result are skipped
            st = std::make_unique<Statement>(m_db, select + quotedName(m_table));
        // The pass comes in whatever order is quickest (often an index's on the key): its rowids
        // are sorted once and matched with the result's in one sweep, not looked up row by row.
        std::vector<std::pair<qint64, quint32>> read;
        read.reserve(n);
        while (st->next()) {
            size_t at = 0;
            for (qsizetype k = 0; k < keys.size(); ++k) {
                const int column = static_cast<int>(k) + 1;
                SortColumn& target = values[static_cast<size_t>(k)];
                at = target.append();
                if (st->isInteger(column))
                    target.setInteger(at, st->integer(column));
                else
                    target.set(at, st->value(column));
            }
            read.emplace_back(st->integer(0), static_cast<quint32>(at));
        }
        if (!st->isValid() || st->hasError())
            return false;
        std::sort(read.begin(), read.end());
        // A row the pass did not find (deleted since) sorts as null.
        size_t none = 0;
        for (SortColumn& column : values)
            none = column.append();
        std::vector<quint32> byId(n);
        std::iota(byId.begin(), byId.end(), quint32(0));
        if (!std::is_sorted(m_ids.begin(), m_ids.end()))
            std::sort(byId.begin(), byId.end(), [this](quint32 a, quint32 b) { return m_ids[a] < m_ids[b]; });
        auto r = read.begin();
        for (quint32 row : byId) {
            const qint64 id = m_ids[row];
            while (r != read.end() && r->first < id)
                ++r;
            valuesOf[row] = r != read.end() && r->first == id ? r->second : static_cast<quint32>(none);
        }
    }
    // Stable, as the rows read whole are sorted: rows that compare equal keep their order.
    std::vector<quint32> order(n);
    std::iota(order.begin(), order.end(), quint32(0));
    std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
        for (qsizetype k = 0; k < keys.size(); ++k) {
            const int c = values[static_cast<size_t>(k)].compare(valuesOf[a], valuesOf[b]);
            if (c != 0)
                return keys[k].second == Qt::AscendingOrder ? c < 0 : c > 0;
        }
        return false;
    });
    values.clear();
    valuesOf.clear();
    valuesOf.shrink_to_fit();
    out->resize(n);
    for (size_t i = 0; i < n; ++i)
        (*out)[i] = m_ids[order[i]];
    return true;
}

void Query::sortRows(const QList<QPair<int, Qt::SortOrder>>& keys) {
    if (recordCount() < 2 || keys.isEmpty())
        return;
    if (m_state != State::Browse) {
        QString err;
        if (!post(&err)) {
            emit postFailed(err);
            return;
        }
    }
    if (m_lazy) {
        std::vector<qint64> order;
        if (!lazySortOrder(keys, &order))
            return;
        qint64 currentId = m_current >= 0 ? m_ids[static_cast<size_t>(m_current)] : 0;
        emit aboutToReset();
        m_ids = std::move(order);
        auto it = std::find(m_ids.begin(), m_ids.end(), currentId);
        m_current = it == m_ids.end() ? (m_ids.empty() ? -1 : 0) : static_cast<int>(it - m_ids.begin());
        emit wasReset();
        emit currentChanged(m_current);
        return;
    }
    const size_t n = static_cast<size_t>(m_rows.rowCount());
    std::vector<SortColumn> values(static_cast<size_t>(keys.size()), SortColumn(n));
    for (size_t i = 0; i < n; ++i) {
        for (qsizetype k = 0; k < keys.size(); ++k)
            values[static_cast<size_t>(k)].set(i, m_rows, static_cast<int>(i), keys[k].first);
    }
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (qsizetype k = 0; k < keys.size(); ++k) {
            const int c = values[static_cast<size_t>(k)].compare(a, b);
            if (c != 0)
                return keys[k].second == Qt::AscendingOrder ? c < 0 : c > 0;
        }
        return false;
    });
    emit aboutToReset();
    int newCurrent = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        if (static_cast<int>(order[i]) == m_current)
            newCurrent = static_cast<int>(i);
    }
    m_rows.reorder(order);
    m_current = newCurrent;
    emit wasReset();
    emit currentChanged(m_current);
}

void Query::append() {
    if (!m_open || !isEditable() || !m_lazy)
        return;
    if (m_state != State::Browse) {
        QString err;
        if (!post(&err)) {
            emit postFailed(err);
            return;
        }
    }
    QVariantList row;
    for (int i = 0; i < m_columns.size(); ++i)
        row << QVariant();
    int index = recordCount();
    emit aboutToInsertRow(index);
    qint64 temp = m_nextTempId--;
    m_ids.push_back(temp);
    m_pending.insert(temp, row);
    emit rowInserted(index);
    m_state = State::Insert;
    m_current = index;
    m_eof = m_bof = false;
    emit currentChanged(index);
    emit stateChanged();
}

void Query::edit() {
    if (m_state != State::Browse || m_current < 0 || !isEditable() || !m_lazy)
        return;
    qint64 id = m_ids[static_cast<size_t>(m_current)];
    m_pending.insert(id, rowAt(m_current));
    m_state = State::Edit;
    emit stateChanged();
}

void Query::setFieldValue(int column, const QVariant& value) {
    if (m_current < 0 || column < 0 || column >= m_columns.size())
        return;
    if (m_state == State::Browse)
        edit();
    if (m_state == State::Browse)
        return;
    m_pending[m_ids[static_cast<size_t>(m_current)]][column] = value;
    emit rowChanged(m_current);
}

bool Query::post(QString* error) {
    if (m_state == State::Browse)
        return true;
    const qint64 id = m_ids[static_cast<size_t>(m_current)];
    const QVariantList row = m_pending.value(id);
    QStringList names;
    for (const QString& c : m_columns)
        names << quotedName(c);
    QString err;
    bool ok;
    qint64 newId = id;
    if (m_state == State::Insert) {
        QStringList marks(m_columns.size(), QStringLiteral("?"));
        ok = m_db.exec(QStringLiteral("INSERT INTO ") + quotedName(m_table) + QStringLiteral(" (") +
                           names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                           marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                       row, &err);
        if (ok)
            newId = m_db.scalar(m_db.backend().lastInsertedIdSql()).toLongLong();
    } else {
        // A correction goes into the log with the row as the table held it, in one transaction.
        std::optional<Transaction> own;
        if (!m_db.inTransaction())
            own.emplace(m_db);
        if (own && !own->isActive()) {
            ok = false;
            err = own->error();
        } else {
            const std::optional<QVariantList> before =
                readAuditRow(m_db, m_table, m_columns, QStringLiteral("rowid=?"), {id}, &err);
            QStringList sets;
            for (const QString& n : names)
                sets << n + QStringLiteral("=?");
            QVariantList params = row;
            params << id;
            QString was;
            QString now;
            if (before)
                auditChanges(m_columns, *before, row, &was, &now);
            ok =
                before &&
                m_db.exec(QStringLiteral("UPDATE ") + quotedName(m_table) + QStringLiteral(" SET ") +
                              sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE rowid=?"),
                          params, &err) &&
                (before->isEmpty() || writeAuditLog(m_db, audit::kCorrect, m_table,
                                                    auditKey(m_table, m_columns, *before), was, now, &err)) &&
                (!own || own->commit(&err));
        }
    }
    if (!ok) {
        if (error)
            *error = err;
        return false;
    }
    m_pending.remove(id);
    m_sums.clear();
    m_ids[static_cast<size_t>(m_current)] = newId;
    insertIntoCache(newId, row);
    m_state = State::Browse;
    emit stateChanged();
    return true;
}

void Query::cancel() {
    if (m_state == State::Browse)
        return;
    int row = m_current;
    qint64 id = m_ids[static_cast<size_t>(row)];
    m_pending.remove(id);
    if (m_state == State::Insert) {
        // Browse before the views hear of the removal: a view moving its current row away from
        // the dropped row must not post it.
        m_state = State::Browse;
        emit aboutToRemoveRow(row);
        m_ids.erase(m_ids.begin() + row);
        emit rowRemoved(row);
        m_current = isEmpty() ? -1 : std::min(row, recordCount() - 1);
        m_eof = m_bof = isEmpty();
        emit currentChanged(m_current);
    } else {
        m_state = State::Browse;
        emit rowChanged(row);
    }
    emit stateChanged();
}

bool Query::deleteCurrent(QString* error) {
    if (m_current < 0)
        return false;
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    if (m_state == State::Edit)
        cancel();
    if (!isEditable() || !m_lazy) {
        if (error)
            *error = QStringLiteral("this result cannot be edited");
        return false;
    }
    const qint64 id = m_ids[static_cast<size_t>(m_current)];
    QString err;
    // The deletion and its log row go together: inside the caller's transaction, or in their own.
    std::optional<Transaction> own;
    if (!m_db.inTransaction())
        own.emplace(m_db);
    const ShownRow shown = shownRow();
    // The list may be older than the table: never delete a row the user did not see.
    if (own && !own->isActive())
        err = own->error();
    const bool deleted =
        (!own || own->isActive()) && checkShownRow(m_db, shown, &err) &&
        m_db.exec(QStringLiteral("DELETE FROM ") + quotedName(m_table) + QStringLiteral(" WHERE rowid=?"),
                  {id}, &err) &&
        writeAuditLog(m_db, audit::kDelete, m_table, auditKey(m_table, shown.columns, shown.values),
                      auditPairs(shown.columns, shown.values), QString(), &err) &&
        (!own || own->commit(&err));
    if (!deleted) {
        if (error)
            *error = err;
        return false;
    }
    int row = m_current;
    m_sums.clear();
    emit aboutToRemoveRow(row);
    m_ids.erase(m_ids.begin() + row);
    m_cached.remove(id);
    emit rowRemoved(row);
    m_current = isEmpty() ? -1 : std::min(row, recordCount() - 1);
    m_eof = m_bof = isEmpty();
    emit currentChanged(m_current);
    return true;
}

ShownRow Query::shownRow() const {
    if (!m_lazy || m_current < 0 || m_state != State::Browse)
        return {};
    ShownRow row;
    row.table = m_table;
    row.rowid = m_ids[static_cast<size_t>(m_current)];
    row.columns = m_columns;
    row.values = rowAt(m_current);
    return row;
}

void Query::reloadCurrent() {
    if (!m_lazy || m_current < 0 || m_state != State::Browse)
        return;
    m_cached.remove(m_ids[static_cast<size_t>(m_current)]);
    m_sums.clear();
    emit rowChanged(m_current);
}

} // namespace sd
