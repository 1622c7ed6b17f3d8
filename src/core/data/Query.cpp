/*
 * Runs a statement or table query and holds the result as an in-memory dataset with a cursor,
 * display text and row-by-row editing. A statement is copied whole into m_rows; a table query
 * keeps its rowids in m_ids and reads rows through m_cache, a page at a time. Reads prefer
 * m_pending, which holds the row being edited or inserted, over stored rows. Edits run from
 * append() or edit() through setFieldValue() to post() or cancel(), and leaving the row posts
 * them. Local lists change only after the database accepted the write, and paired signals let
 * views follow every insertion, removal and reset.
 */
#include "core/data/Query.h"

#include "db/DataGeneration.h"

#include "core/data/AuditLog.h"
#include "core/data/Money.h"
#include "core/data/ResultLoader.h"
#include "core/data/Schema.h"
#include "db/Database.h"
#include "db/DatabaseBackend.h"

#include <algorithm>

namespace sd {

namespace {

// One shared empty list, so that rowAt() can return a reference even when there is no row to give.
const QVariantList& emptyRow() {
    static const QVariantList row;
    return row;
}

} // namespace

// Counts the rows that match the rowid and every shown value at once. Only when none matches does
// a second count, by rowid alone, tell a changed row from a missing one.
bool checkShownRow(Database& db, const ShownRow& shown, QString* error) {
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // The default ShownRow that shownRow() gives outside Browse ends here, as does one whose
    // values could not be read, since its list of values is then empty.
    if (!shown.isValid() || shown.columns.size() != shown.values.size())
        return fail(kRecordGone);
    QString sql =
        QStringLiteral("select count(*) from ") + quotedName(shown.table) + QStringLiteral(" where rowid=?");
    QVariantList params{shown.rowid};
    // A plain = is never true for null in SQL, so a row with a null column would look changed
    // without the null-safe form. The values are appended in the order of their conditions, after
    // the rowid.
    for (int i = 0; i < shown.columns.size(); ++i) {
        sql += QStringLiteral(" and ") + db.backend().nullSafeEquals(quotedName(shown.columns[i]));
        params << shown.values[i];
    }
    QString err;
    const QVariant same = db.scalar(sql, params, &err);
    // A count gives a row even when nothing matches, so an invalid value here means the statement
    // failed.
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

// With nothing held, returns without emitting, so views are not reset for an already empty query.
void Query::close() {
    if (!m_open && m_ids.empty() && m_rows.rowCount() == 0 && m_columns.isEmpty())
        return;
    resetTo(false);
}

// Only stores the statement; the rows held now stay until open(). Clearing m_tableQuery is what
// sends open() down the eager path.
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
    // What the windows show from now on is of the data as it is now.
    refreshDataGeneration(m_db);
    if (m_tableQuery)
        return openLazy(*m_tableQuery, error);
    // Editing addresses rows by rowid, which only a table query supplies, so an editable query
    // refuses a plain statement and ends up empty and closed.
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

// Reads everything into locals first, so views keep the old result while the statement runs.
// Members are replaced only between aboutToReset and wasReset.
bool Query::openEager(QString* error) {
    Statement st(m_db, m_sql);
    st.bindAll(m_params);
    QStringList columns;
    QList<schema::Kind> kinds;
    RowStore rows;
    if (st.isValid()) {
        for (int i = 0; i < st.columnCount(); ++i) {
            columns << st.columnName(i);
            kinds << resultColumnKind(st, i);
        }
        rows.reset(static_cast<int>(columns.size()));
        while (st.next())
            rows.appendFrom(st, 0);
    }
    // The loop above also ends when a step fails, so the error is checked after it; otherwise a
    // partly read result would pass for a whole one.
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
    m_ids = RowIds();
    m_cache.clear(0);
    // An edit not yet posted is dropped here, not written.
    m_pending.clear();
    setColumns(columns, kinds);
    m_rows = std::move(rows);
    m_open = true;
    m_state = State::Browse;
    m_current = m_rows.rowCount() == 0 ? -1 : 0;
    // Both flags are set together only for an empty result. A filled one starts on row 0 with both
    // clear, so a loop on eof() can start at once.
    m_eof = m_bof = m_rows.rowCount() == 0;
    emit wasReset();
    emit currentChanged(m_current);
    return true;
}

// Loads the rowids, and whatever rows came with them, before touching the members. m_ids, m_table
// and the emptied m_pending must be in place before fetchPage(), which reads all three.
bool Query::openLazy(const TableQuery& table, QString* error) {
    LoadedRows loaded;
    if (!loadTableRows(m_db, table, &loaded, error)) {
        resetTo(false);
        return false;
    }
    emit aboutToReset();
    m_lazy = true;
    m_whole = loaded.whole;
    m_sums = std::move(loaded.sums);
    m_table = table.table;
    m_source = table.source();
    m_ids = std::move(loaded.ids);
    m_pending.clear();
    m_rows.reset(0);
    setColumns(loaded.columns, loaded.kinds);
    m_cache.adopt(loaded.firstIds, std::move(loaded.rows));
    // The first page is read at once, so a large result's first rows are a true snapshot of the
    // moment it opened (a whole result is at hand already).
    if (!m_ids.empty() && !m_whole)
        fetchPage(0);
    m_open = true;
    m_state = State::Browse;
    m_current = m_ids.empty() ? -1 : 0;
    m_eof = m_bof = m_ids.empty();
    emit wasReset();
    emit currentChanged(m_current);
    return true;
}

// Const because reading a cell may need it: it changes only the mutable m_cache, never the result
// itself.
void Query::fetchPage(int row) const {
    m_cache.fetchPage(m_db, m_table, m_ids, row, m_pending);
}

bool Query::execSql(QString* error) {
    return m_db.exec(m_sql, m_params, error);
}

bool Query::execSql(const QString& sql, const QVariantList& params, QString* error) {
    // The held result is emptied before the statement runs, so it is gone even if the statement
    // then fails.
    close();
    setSql(sql, params);
    return execSql(error);
}

// For a table query this includes a row being inserted, since append() puts its temporary id into
// m_ids.
int Query::recordCount() const {
    return m_lazy ? static_cast<int>(m_ids.size()) : m_rows.rowCount();
}

bool Query::isEmpty() const {
    return recordCount() == 0;
}

// Empties the result but keeps the statement, the editable flag and the shown texts, so the same
// query can be opened again.
void Query::resetTo(bool open) {
    emit aboutToReset();
    m_open = open;
    m_lazy = false;
    m_whole = false;
    m_sums.clear();
    setColumns({}, {});
    m_rows.reset(0);
    m_ids = RowIds();
    m_cache.clear(0);
    m_pending.clear();
    m_current = -1;
    m_eof = m_bof = true;
    m_state = State::Browse;
    emit wasReset();
    emit currentChanged(-1);
}

// Finds the stored form of a row, reading its page if needed. `index` is set only when a store is
// returned, and for a table query it is the position in the cache, not the row number. Null means
// out of range, being edited or inserted, or not readable.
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
    int at = m_cache.find(id);
    if (at < 0) {
        fetchPage(row);
        at = m_cache.find(id);
        // Still absent after its page was read: value() then gives an invalid QVariant and the row
        // shows as blank.
        if (at < 0)
            return nullptr;
    }
    *index = at;
    return &m_cache.rows();
}

// The reference is to m_rowRead, to the pending row or to the shared empty list. The next call may
// overwrite m_rowRead, so copy the list to keep it.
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

// Leaving a row under edit posts it first. If that fails the cursor stays, and currentChanged
// repeats the old row so that a view which has already moved comes back. A change of the flags
// alone emits nothing.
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
    // Out-of-range rows go to the nearest end: with 5 rows, 9 becomes 4 and -3 becomes 0. Neither
    // flag is set, even on the first or last row.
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

// eof is set by stepping past the last row, not by reaching it. With 3 rows, next() from row 2
// stays on row 2 and sets eof, so a first()/next() loop visits each row once.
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
    // Takes just the one cell from the store; a pending row has no stored form and is read through
    // rowAt() instead.
    if (const RowStore* rows = storedRow(row, &index))
        return rows->value(index, column);
    const QVariantList& values = rowAt(row);
    return column < values.size() ? values[column] : QVariant();
}

// `kinds` holds one entry per column in the same order, because m_kinds is indexed by column
// number. Anything but money and yes/no counts as plain.
void Query::setColumns(const QStringList& columns, const QList<schema::Kind>& kinds) {
    m_columns = columns;
    // Asked for every cell shown: worked out once per result.
    m_kinds.clear();
    m_kinds.reserve(static_cast<size_t>(columns.size()));
    for (const schema::Kind kind : kinds) {
        m_kinds.push_back(kind == schema::Kind::Money  ? ColumnKind::Money
                          : kind == schema::Kind::Bool ? ColumnKind::Boolean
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
    // A column with shown texts skips this shortcut, because only displayTextOf() looks them up.
    if ((m_shownText.isEmpty() || !hasShownText(column)) && storedCell(row, column, &cell)) {
        const ColumnKind kind = m_kinds[static_cast<size_t>(column)];
        switch (cell.kind) {
        case Cell::Kind::Null:
            return {};
        case Cell::Kind::Text:
            if (kind == ColumnKind::Plain)
                return QString::fromUtf8(cell.data, cell.size);
            break;
        case Cell::Kind::Integer:
            // Stored units 12345000 become "1234.50".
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

// Money that cannot be read as an amount falls back to its raw text. Shown texts are looked up for
// plain columns only, by the exact column name, and a text without an entry is shown unchanged.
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
    const QString text = v.toString();
    if (!m_shownText.isEmpty() && column < m_columns.size()) {
        const auto shown = m_shownText.constFind(m_columns[column]);
        if (shown != m_shownText.cend())
            return shown->value(text, text);
    }
    return text;
}

void Query::setShownText(const QString& column, const QHash<QString, QString>& shown) {
    m_shownText.insert(column, shown);
}

bool Query::hasShownText(int column) const {
    return column >= 0 && column < m_columns.size() && m_shownText.contains(m_columns[column]);
}

// A missing column or current row arrives as -1, which value() answers with an invalid QVariant.
QVariant Query::fieldValue(const QString& name) const {
    return value(m_current, columnIndex(name));
}

// Unlike displayText(), amounts lose their trailing zeros (12345000 units give "1234.5") and
// yes/no flags stay numbers.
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

// Adds an all-null row at the end of the list; the table is untouched until post(). A row already
// under edit is posted first, and if that fails nothing is added.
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
    // Temporary ids run -1, -2 and so on, and the counter is not reset by open(), so they do not
    // repeat during the life of the query. The pending row is stored before rowInserted, so views
    // asking for it get nulls instead of causing a page read.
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

// Copies the row into m_pending and leaves the cached one as it was, which is why cancel() needs
// only to drop the copy.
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
    // Still in Browse means edit() refused, so there is no pending row to write into.
    if (m_state == State::Browse)
        return;
    m_pending[m_ids[static_cast<size_t>(m_current)]][column] = value;
    emit rowChanged(m_current);
}

// Writes the pending row, with nothing to do in Browse. On failure the state and the pending
// values stay, so the user can correct them and post again or cancel.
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
        // One mark per column: three columns give VALUES (?,?,?).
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
        // Inside a caller's transaction none is started here, and committing is left to the
        // caller.
        if (!m_db.inTransaction())
            own.emplace(m_db);
        if (own && !own->isActive()) {
            ok = false;
            err = own->error();
        } else {
            // Read before the UPDATE, which overwrites the old values the log needs.
            const std::optional<QVariantList> before =
                readAuditRow(m_db, m_table, m_columns, QStringLiteral("rowid=?"), {id}, &err);
            QStringList sets;
            for (const QString& n : names)
                sets << n + QStringLiteral("=?");
            QVariantList params = row;
            // The rowid goes last because its mark, in WHERE, follows those of SET.
            params << id;
            QString was;
            QString now;
            if (before)
                auditChanges(m_table, m_columns, *before, row, &was, &now);
            // Each step runs only if the one before succeeded, and the commit comes last, so a
            // failed log write leaves the correction uncommitted.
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
    // An inserted row swaps its temporary id for the real rowid in place, say -1 for 57, so row
    // numbers do not move. After an edit both ids are the same.
    m_ids.set(static_cast<size_t>(m_current), newId);
    m_cache.insert(newId, row);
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
        m_ids.erase(static_cast<size_t>(row));
        emit rowRemoved(row);
        // The inserted row was the last, so the cursor goes to the new last row: with 4 rows left,
        // min(4, 3) gives 3.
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
    // A row still being inserted is not in the table, so dropping it locally is the whole
    // deletion.
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    // The edit has to end first: shownRow() is invalid outside Browse, and the check below would
    // then report the record as gone.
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
    // The check, the deletion, the log row and the commit stop at the first failure, and the list
    // below is left as it was. The log takes its values from `shown`, since the row itself is gone
    // by then.
    const bool deleted =
        (!own || own->isActive()) && checkShownRow(m_db, shown, &err) &&
        m_db.exec(QStringLiteral("DELETE FROM ") + quotedName(m_table) + QStringLiteral(" WHERE rowid=?"),
                  {id}, &err) &&
        writeAuditLog(m_db, audit::kDelete, m_table, auditKey(m_table, shown.columns, shown.values),
                      auditPairs(m_table, shown.columns, shown.values), QString(), &err) &&
        (!own || own->commit(&err));
    if (!deleted) {
        if (error)
            *error = err;
        return false;
    }
    int row = m_current;
    m_sums.clear();
    emit aboutToRemoveRow(row);
    m_ids.erase(static_cast<size_t>(row));
    m_cache.remove(id);
    emit rowRemoved(row);
    // The cursor keeps its number and so lands on the following row, or on the new last one: of 5
    // rows, deleting row 1 stays at 1, deleting row 4 goes to 3. currentChanged is sent even for
    // the same number, because another row now stands there.
    m_current = isEmpty() ? -1 : std::min(row, recordCount() - 1);
    m_eof = m_bof = isEmpty();
    emit currentChanged(m_current);
    return true;
}

// Given only in Browse, so values typed but not posted never pass for what the table stored.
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

// Only forgets the cached row; it is read again when a view reacts to rowChanged and asks for it.
// The row keeps its place in the list even if a sorted column changed.
void Query::reloadCurrent() {
    if (!m_lazy || m_current < 0 || m_state != State::Browse)
        return;
    m_cache.remove(m_ids[static_cast<size_t>(m_current)]);
    m_sums.clear();
    emit rowChanged(m_current);
}

} // namespace sd
