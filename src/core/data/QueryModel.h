#pragma once

#include <QAbstractTableModel>
#include <QStringList>

namespace sd {

class Query;

// An item model over a Query (the data source a grid binds to). `fields` picks and orders the
// columns by name; empty means every column of the query.
class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryModel(Query* query, QObject* parent = nullptr);

    Query* query() const { return m_query; }
    void setFields(const QStringList& fields);
    const QStringList& fields() const { return m_fields; }
    // Query column of a model column; -1 when the query lacks it.
    int queryColumn(int column) const;
    QString fieldName(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

private:
    QStringList effectiveFields() const;

    Query* m_query;
    QStringList m_fields;
    bool m_readOnly = true;
};

} // namespace sd
