#include "data/Query.h"

#include "common/Database.h"
#include "data/Money.h"
#include "data/Schema.h"

#include <QRegularExpression>
#include <algorithm>
#include <numeric>

namespace sd {

namespace {
const QString kRowidColumn = QStringLiteral("__rowid");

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
} // namespace

Query::Query(Database& db, const QString& name, QObject* parent) : QObject(parent), m_db(db) {
    setObjectName(name);
}

void Query::close() {
    if (!m_open && m_rows.empty() && m_columns.isEmpty())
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

QString Query::effectiveSql() const {
    if (m_updateTable.isEmpty())
        return m_sql;
    // The hidden rowid lets edits and deletes find the row again.
    static const QRegularExpression selectStar(QStringLiteral("^\\s*select\\s+\\*"),
                                               QRegularExpression::CaseInsensitiveOption);
    QString sql = m_sql;
    QRegularExpressionMatch m = selectStar.match(sql);
    if (m.hasMatch())
        sql.replace(0, m.capturedLength(), QStringLiteral("select rowid AS \"__rowid\", *"));
    return sql;
}

bool Query::open(QString* error) {
    Statement st(m_db, effectiveSql());
    st.bindAll(m_params);
    QStringList columns;
    std::vector<QVariantList> rows;
    std::vector<qint64> rowids;
    if (st.isValid()) {
        int n = st.columnCount();
        int rowidColumn = -1;
        for (int i = 0; i < n; ++i) {
            QString name = st.columnName(i);
            if (name == kRowidColumn)
                rowidColumn = i;
            else
                columns << name;
        }
        while (st.next()) {
            QVariantList row;
            row.reserve(columns.size());
            for (int i = 0; i < n; ++i) {
                if (i == rowidColumn)
                    rowids.push_back(st.value(i).toLongLong());
                else
                    row << st.value(i);
            }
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
    m_columns = columns;
    m_rows = std::move(rows);
    m_rowids = std::move(rowids);
    m_open = true;
    m_state = State::Browse;
    m_current = m_rows.empty() ? -1 : 0;
    m_eof = m_bof = m_rows.empty();
    emit wasReset();
    emit currentChanged(m_current);
    return true;
}

bool Query::open(const QString& sql, const QVariantList& params, QString* error) {
    close();
    setSql(sql, params);
    return open(error);
}

bool Query::execSql(QString* error) {
    return m_db.exec(m_sql, m_params, error);
}

bool Query::execSql(const QString& sql, const QVariantList& params, QString* error) {
    close();
    setSql(sql, params);
    return execSql(error);
}

void Query::resetTo(bool open) {
    emit aboutToReset();
    m_open = open;
    m_columns.clear();
    m_rows.clear();
    m_rowids.clear();
    m_current = -1;
    m_eof = m_bof = true;
    m_state = State::Browse;
    emit wasReset();
    emit currentChanged(-1);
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
    if (m_rows.empty())
        return;
    row = std::clamp(row, 0, recordCount() - 1);
    moveTo(row, false, false);
}

void Query::first() {
    if (!m_rows.empty())
        moveTo(0, false, true);
}

void Query::last() {
    if (!m_rows.empty())
        moveTo(recordCount() - 1, true, false);
}

void Query::next() {
    if (m_rows.empty())
        return;
    if (m_current + 1 >= recordCount())
        moveTo(m_current, true, false);
    else
        moveTo(m_current + 1, false, false);
}

void Query::prior() {
    if (m_rows.empty())
        return;
    if (m_current <= 0)
        moveTo(0, false, true);
    else
        moveTo(m_current - 1, false, false);
}

QVariant Query::value(int row, int column) const {
    if (row < 0 || row >= recordCount() || column < 0 || column >= m_columns.size())
        return {};
    return m_rows[static_cast<size_t>(row)][column];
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

void Query::sortRows(const QList<QPair<int, Qt::SortOrder>>& keys) {
    if (m_rows.size() < 2 || keys.isEmpty())
        return;
    if (m_state != State::Browse) {
        QString err;
        if (!post(&err)) {
            emit postFailed(err);
            return;
        }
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
    std::vector<qint64> rowids;
    rows.reserve(order.size());
    int newCurrent = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        rows.push_back(std::move(m_rows[order[i]]));
        if (!m_rowids.empty())
            rowids.push_back(m_rowids[order[i]]);
        if (static_cast<int>(order[i]) == m_current)
            newCurrent = static_cast<int>(i);
    }
    m_rows = std::move(rows);
    m_rowids = std::move(rowids);
    m_current = newCurrent;
    emit wasReset();
    emit currentChanged(m_current);
}

void Query::append() {
    if (!m_open || !isEditable())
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
    m_rows.push_back(row);
    m_rowids.push_back(-1);
    emit rowInserted(index);
    m_state = State::Insert;
    m_saved.clear();
    m_current = index;
    m_eof = m_bof = false;
    emit currentChanged(index);
    emit stateChanged();
}

void Query::edit() {
    if (m_state != State::Browse || m_current < 0 || !isEditable())
        return;
    m_saved = m_rows[static_cast<size_t>(m_current)];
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
    m_rows[static_cast<size_t>(m_current)][column] = value;
    emit rowChanged(m_current);
}

bool Query::post(QString* error) {
    if (m_state == State::Browse)
        return true;
    const QVariantList& row = m_rows[static_cast<size_t>(m_current)];
    QString quotedTable = QLatin1Char('"') + m_updateTable + QLatin1Char('"');
    QStringList names;
    for (const QString& c : m_columns)
        names << QLatin1Char('"') + QString(c).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                     QLatin1Char('"');
    QString err;
    bool ok;
    if (m_state == State::Insert) {
        QStringList marks(m_columns.size(), QStringLiteral("?"));
        ok = m_db.exec(QStringLiteral("INSERT INTO ") + quotedTable + QStringLiteral(" (") +
                           names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                           marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                       row, &err);
        if (ok)
            m_rowids[static_cast<size_t>(m_current)] =
                m_db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    } else {
        QStringList sets;
        for (const QString& n : names)
            sets << n + QStringLiteral("=?");
        QVariantList params = row;
        params << m_rowids[static_cast<size_t>(m_current)];
        ok = m_db.exec(QStringLiteral("UPDATE ") + quotedTable + QStringLiteral(" SET ") +
                           sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE rowid=?"),
                       params, &err);
    }
    if (!ok) {
        if (error)
            *error = err;
        return false;
    }
    m_state = State::Browse;
    m_saved.clear();
    emit stateChanged();
    return true;
}

void Query::cancel() {
    if (m_state == State::Browse)
        return;
    int row = m_current;
    if (m_state == State::Insert) {
        emit aboutToRemoveRow(row);
        m_rows.erase(m_rows.begin() + row);
        m_rowids.erase(m_rowids.begin() + row);
        m_state = State::Browse;
        emit rowRemoved(row);
        m_current = m_rows.empty() ? -1 : std::min(row, recordCount() - 1);
        m_eof = m_bof = m_rows.empty();
        emit currentChanged(m_current);
    } else {
        m_rows[static_cast<size_t>(row)] = m_saved;
        m_state = State::Browse;
        emit rowChanged(row);
    }
    m_saved.clear();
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
    if (!isEditable() || m_rowids.empty()) {
        if (error)
            *error = QStringLiteral("this result cannot be edited");
        return false;
    }
    QString err;
    if (!m_db.exec(QStringLiteral("DELETE FROM \"") + m_updateTable + QStringLiteral("\" WHERE rowid=?"),
                   {m_rowids[static_cast<size_t>(m_current)]}, &err)) {
        if (error)
            *error = err;
        return false;
    }
    int row = m_current;
    emit aboutToRemoveRow(row);
    m_rows.erase(m_rows.begin() + row);
    m_rowids.erase(m_rowids.begin() + row);
    emit rowRemoved(row);
    m_current = m_rows.empty() ? -1 : std::min(row, recordCount() - 1);
    m_eof = m_bof = m_rows.empty();
    emit currentChanged(m_current);
    return true;
}

} // namespace sd
