/*
 * Presents a Query to Qt views as a flat table, holding no row data of its own. Query signals
 * become the model's begin/end notifications, so views follow changes made elsewhere. Reads and
 * edits first pass through queryColumn, which turns a view column into a query column. Edits go
 * back through the query's current row.
 */
#include "core/data/QueryModel.h"

#include "core/data/Money.h"
#include "core/data/Query.h"

namespace sd {

QueryModel::QueryModel(Query* query, QObject* parent) : QAbstractTableModel(parent), m_query(query) {
    // Each begin call must be matched by its end call, with the query changing its rows between
    // the two signals.
    connect(query, &Query::aboutToReset, this, [this] { beginResetModel(); });
    connect(query, &Query::wasReset, this, [this] { endResetModel(); });
    connect(query, &Query::aboutToInsertRow, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(query, &Query::rowInserted, this, [this](int) { endInsertRows(); });
    connect(query, &Query::aboutToRemoveRow, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(query, &Query::rowRemoved, this, [this](int) { endRemoveRows(); });
    // The whole row is reported; max keeps the last column from becoming -1 when there are no
    // columns.
    connect(query, &Query::rowChanged, this,
            [this](int row) { emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1))); });
}

void QueryModel::setFields(const QStringList& fields) {
    beginResetModel();
    m_fields = fields;
    endResetModel();
}

QStringList QueryModel::effectiveFields() const {
    return m_fields.isEmpty() ? m_query->columnNames() : m_fields;
}

// Names are looked up on each call, so no mapping goes stale. With fields {"b", "a"} over query
// columns a, b, model column 0 gives 1.
int QueryModel::queryColumn(int column) const {
    if (m_fields.isEmpty())
        return column < m_query->columnCount() ? column : -1;
    if (column < 0 || column >= m_fields.size())
        return -1;
    return m_query->columnIndex(m_fields[column]);
}

QString QueryModel::fieldName(int column) const {
    return effectiveFields().value(column);
}

int QueryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_query->recordCount();
}

int QueryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(effectiveFields().size());
}

QVariant QueryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    int column = queryColumn(index.column());
    // A listed field the query lacks still takes up a column with its header, but its cells stay
    // blank.
    if (column < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_query->displayText(index.row(), column);
    case Qt::EditRole: {
        QVariant v = m_query->value(index.row(), column);
        // Money is edited as plain text, which setData parses back; a value that does not convert
        // falls through unchanged.
        if (m_query->isMoney(column)) {
            if (auto m = Money::fromVariant(v))
                return m->toPlainString();
        }
        // Editors get an empty string for null, while UserRole passes the null on.
        return v.isNull() ? QVariant(QString()) : v;
    }
    case Qt::UserRole:
        return m_query->value(index.row(), column);
    default:
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return fieldName(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags QueryModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // m_readOnly starts true, so editing needs setReadOnly(false) as well as an editable query.
    if (!m_readOnly && m_query->isEditable())
        f |= Qt::ItemIsEditable;
    return f;
}

bool QueryModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || m_readOnly || !index.isValid())
        return false;
    int column = queryColumn(index.column());
    if (column < 0)
        return false;
    QVariant stored = value;
    if (m_query->isMoney(column)) {
        auto m = Money::parse(value.toString());
        // Unparsable money is refused before the current row moves or any field is touched.
        if (!m)
            return false;
        stored = m->toVariant();
    }
    // setFieldValue takes no row and writes to the current one, so the edited row must become
    // current first.
    if (m_query->currentRow() != index.row())
        m_query->setCurrentRow(index.row());
    m_query->setFieldValue(column, stored);
    return true;
}

} // namespace sd
