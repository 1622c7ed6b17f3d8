#include "data/Query.h"

#include "common/Database.h"
#include "data/Money.h"
#include "data/Schema.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <numeric>

namespace sd {

namespace {

const QString kRowidColumn = QStringLiteral("__rowid");
constexpr int kPageRows = 256;
constexpr int kCacheRows = 16384;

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

QString quoted(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

const QVariantList& emptyRow() {
    static const QVariantList row;
    return row;
}

} // namespace

Query::Query(Database& db, const QString& name, QObject* parent) : QObject(parent), m_db(db) {
    setObjectName(name);
}

void Query::close() {
    if (!m_open && m_ids.empty() && m_rows.empty() && m_columns.isEmpty())
        return;
    resetTo(false);
}

void Query::setSql(const QString& sql, const QVariantList& params) {
    m_sql = sql;
    m_params = params;
}

int Query::columnIndex(const QString& name) const {
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool Query::open(QString* error) {
    static const QRegularExpression plainSelect(
        QStringLiteral("^\\s*select\\s+\\*\\s+from\\s+(\"[^\"]+\"|\\[[^\\]]+\\]|[^\\s\"\\[;()]+)"
                       "(\\s+(?:where|order)\\b.*)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QRegularExpressionMatch m = plainSelect.match(m_sql);
    if (m.hasMatch()) {
        QString table = m.captured(1);
        if (table.startsWith(QLatin1Char('"')) || table.startsWith(QLatin1Char('[')))
            table = table.mid(1, table.size() - 2);
        if (m_db.tableExists(table))
            return openLazy(table, m.captured(2), error);
    }
    if (isEditable()) {
        if (error)
            *error = QStringLiteral("an editable result must select every column of one table");
        resetTo(false);
        return false;
    }
    return openEager(error);
}

bool Query::open(const QString& sql, const QVariantList& params, QString* error) {
    close();
    setSql(sql, params);
    return open(error);
}

bool Query::openEager(QString* error) {
    Statement st(m_db, m_sql);
    st.bindAll(m_params);
    QStringList columns;
    std::vector<QVariantList> rows;
    if (st.isValid()) {
        for (int i = 0; i < st.columnCount(); ++i)
            columns << st.columnName(i);
        while (st.next()) {
            QVariantList row;
            row.reserve(columns.size());
            for (int i = 0; i < columns.size(); ++i)
                row << st.value(i);
            rows.push_back(std::move(row));
        }
    }
    if (!st.isValid() || st.hasError()) {
        if (error)
            *error = st.error();
        resetTo(false);
        return false;
    }
    emit aboutToReset();
    m_lazy = false;
    m_table.clear();
    m_idSql.clear();
    m_ids.clear();
    m_cache.clear();
    m_pending.clear();
    m_columns = columns;
    m_rows = std::move(rows);
    m_open = true;
    m_state = State::Browse;
    m_current = m_rows.empty() ? -1 : 0;
    m_eof = m_bof = m_rows.empty();
    emit wasReset();
    emit currentChanged(m_current);
    return true;
}

bool Query::openLazy(const QString& table, const QString& rest, QString* error) {
    // Without an order of its own the result keeps the table's order, as "select *" shows it.
    static const QRegularExpression orderBy(QStringLiteral("\\border\\s+by\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString idSql = QStringLiteral("select rowid from ") + quoted(table) + rest +
                          (orderBy.match(rest).hasMatch() ? QString() : QStringLiteral(" order by rowid"));
    Statement ids(m_db, idSql);
    ids.bindAll(m_params);
    std::vector<qint64> order;
    while (ids.next())
        order.push_back(ids.value(0).toLongLong());
    Statement shape(m_db, QStringLiteral("select * from ") + quoted(table));
    if (!ids.isValid() || ids.hasError() || !shape.isValid()) {
        if (error)
            *error = !ids.error().isEmpty() ? ids.error() : shape.error();
        resetTo(false);
        return false;
    }
    emit aboutToReset();
    m_lazy = true;
    m_table = table;
    m_idSql = idSql;
    m_ids = std::move(order);
    m_cache.clear();
    m_pending.clear();
    m_rows.clear();
    m_columns.clear();
    for (int i = 0; i < shape.columnCount(); ++i)
        m_columns << shape.columnName(i);
    // The first page is read at once, so a small result is a true snapshot of the moment it opened.
    if (!m_ids.empty())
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
    return static_cast<int>(m_lazy ? m_ids.size() : m_rows.size());
}

bool Query::isEmpty() const {
    return recordCount() == 0;
}

void Query::resetTo(bool open) {
    emit aboutToReset();
    m_open = open;
    m_lazy = false;
    m_columns.clear();
    m_rows.clear();
    m_ids.clear();
    m_cache.clear();
    m_pending.clear();
    m_current = -1;
    m_eof = m_bof = true;
    m_state = State::Browse;
    emit wasReset();
    emit currentChanged(-1);
}

void Query::insertIntoCache(qint64 id, QVariantList values) const {
    m_cache.insert(id, std::move(values));
}

void Query::fetchPage(int row) const {
    int first = row - row % kPageRows;
    int last = std::min(recordCount(), first + kPageRows);
    QVariantList wanted;
    for (int i = first; i < last; ++i) {
        qint64 id = m_ids[static_cast<size_t>(i)];
        if (id > 0 && !m_cache.contains(id) && !m_pending.contains(id))
            wanted << id;
    }
    if (wanted.isEmpty())
        return;
    if (m_cache.size() + wanted.size() > kCacheRows)
        m_cache.clear(); // rows come back a page at a time when they are shown again
    QString marks = QStringLiteral("?");
    for (int i = 1; i < wanted.size(); ++i)
        marks += QStringLiteral(",?");
    Statement st(m_db, QStringLiteral("select rowid, * from ") + quoted(m_table) +
                           QStringLiteral(" where rowid in (") + marks + QLatin1Char(')'));
    st.bindAll(wanted);
    QSet<qint64> found;
    while (st.next()) {
        QVariantList values;
        values.reserve(m_columns.size());
        for (int i = 0; i < m_columns.size(); ++i)
            values << st.value(i + 1);
        qint64 id = st.value(0).toLongLong();
        found.insert(id);
        insertIntoCache(id, std::move(values));
    }
    // A row deleted elsewhere since the result was opened shows as empty.
    for (const QVariant& id : wanted) {
        if (!found.contains(id.toLongLong())) {
            QVariantList blank;
            for (int i = 0; i < m_columns.size(); ++i)
                blank << QVariant();
            insertIntoCache(id.toLongLong(), std::move(blank));
        }
    }
}

const QVariantList& Query::rowAt(int row) const {
    if (row < 0 || row >= recordCount())
        return emptyRow();
    if (!m_lazy)
        return m_rows[static_cast<size_t>(row)];
    qint64 id = m_ids[static_cast<size_t>(row)];
    if (auto it = m_pending.constFind(id); it != m_pending.constEnd())
        return *it;
    if (auto it = m_cache.constFind(id); it != m_cache.constEnd())
        return *it;
    fetchPage(row);
    auto it = m_cache.constFind(id);
    return it != m_cache.constEnd() ? *it : emptyRow();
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
    const QVariantList& values = rowAt(row);
    return column < values.size() ? values[column] : QVariant();
}

QString Query::displayText(int row, int column) const {
    QVariant v = value(row, column);
    if (!v.isValid() || v.isNull())
        return {};
    const QString& name = m_columns[column];
    if (isMoneyColumn(name)) {
        if (auto m = Money::fromVariant(v))
            return m->toString(2);
        return v.toString();
    }
    if (isBooleanColumn(name))
        return v.toLongLong() != 0 ? QStringLiteral("是") : QStringLiteral("否");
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
    if (isMoneyColumn(m_columns[column])) {
        if (auto m = Money::fromVariant(v))
            return m->toPlainString();
    }
    return v.toString();
}

std::optional<qint64> Query::columnSum(int column) const {
    if (column < 0 || column >= m_columns.size())
        return std::nullopt;
    if (!m_lazy) {
        qint64 sum = 0;
        for (const QVariantList& row : m_rows) {
            if (row[column].isValid() && !row[column].isNull())
                sum += row[column].toLongLong();
        }
        return sum;
    }
    Statement st(m_db, QStringLiteral("select coalesce(sum(") + quoted(m_columns[column]) +
                           QStringLiteral("), 0) from (") + m_sql + QLatin1Char(')'));
    st.bindAll(m_params);
    if (!st.next())
        return std::nullopt;
    return st.value(0).toLongLong();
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
        // The database sorts the whole result; NULLs first and numbers before text, as on screen.
        QStringList terms;
        for (const auto& key : keys)
            terms << quoted(m_columns[key.first]) + (key.second == Qt::AscendingOrder
                                                         ? QStringLiteral(" asc")
                                                         : QStringLiteral(" desc"));
        Statement st(m_db, QStringLiteral("select \"__rowid\" from (select rowid as \"__rowid\", * from ") +
                               m_idSql.mid(QStringLiteral("select rowid from ").size()) +
                               QStringLiteral(") order by ") + terms.join(QLatin1Char(',')));
        st.bindAll(m_params);
        std::vector<qint64> order;
        order.reserve(m_ids.size());
        while (st.next())
            order.push_back(st.value(0).toLongLong());
        if (st.hasError() || !st.isValid() || order.size() != m_ids.size())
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
    std::vector<size_t> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (const auto& key : keys) {
            int c = compareValues(m_rows[a][key.first], m_rows[b][key.first]);
            if (c != 0)
                return key.second == Qt::AscendingOrder ? c < 0 : c > 0;
        }
        return false;
    });
    emit aboutToReset();
    std::vector<QVariantList> rows;
    rows.reserve(order.size());
    int newCurrent = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        rows.push_back(std::move(m_rows[order[i]]));
        if (static_cast<int>(order[i]) == m_current)
            newCurrent = static_cast<int>(i);
    }
    m_rows = std::move(rows);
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
        names << quoted(c);
    QString err;
    bool ok;
    qint64 newId = id;
    if (m_state == State::Insert) {
        QStringList marks(m_columns.size(), QStringLiteral("?"));
        ok = m_db.exec(QStringLiteral("INSERT INTO ") + quoted(m_updateTable) + QStringLiteral(" (") +
                           names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                           marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                       row, &err);
        if (ok)
            newId = m_db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    } else {
        QStringList sets;
        for (const QString& n : names)
            sets << n + QStringLiteral("=?");
        QVariantList params = row;
        params << id;
        ok = m_db.exec(QStringLiteral("UPDATE ") + quoted(m_updateTable) + QStringLiteral(" SET ") +
                           sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE rowid=?"),
                       params, &err);
    }
    if (!ok) {
        if (error)
            *error = err;
        return false;
    }
    m_pending.remove(id);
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
    if (!m_db.exec(QStringLiteral("DELETE FROM ") + quoted(m_updateTable) + QStringLiteral(" WHERE rowid=?"),
                   {id}, &err)) {
        if (error)
            *error = err;
        return false;
    }
    int row = m_current;
    emit aboutToRemoveRow(row);
    m_ids.erase(m_ids.begin() + row);
    m_cache.remove(id);
    emit rowRemoved(row);
    m_current = isEmpty() ? -1 : std::min(row, recordCount() - 1);
    m_eof = m_bof = isEmpty();
    emit currentChanged(m_current);
    return true;
}

} // namespace sd
