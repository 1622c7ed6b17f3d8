#pragma once

#include "db/Database.h"

#include <QVariant>
#include <QVariantList>
#include <vector>

namespace sd {

// Rows of a result kept as the database gave them: whole numbers and reals as they are, texts as
// their UTF-8 bytes, all in two flat arrays. A QVariant is made only for a value that is asked for,
// so a result costs its reading and not a string per cell.
class RowStore {
public:
    // Empties the store for rows of `columns` values.
    void reset(int columns);
    int columnCount() const { return m_columns; }
    int rowCount() const { return m_columns > 0 ? static_cast<int>(m_slots.size() / m_columns) : 0; }

    // Appends the current row of `st`, its columns from `firstColumn` on; the new row's index.
    int appendFrom(const Statement& st, int firstColumn);
    // Appends values as the database would hold them (integers, reals, texts, bytes, null).
    int append(const QVariantList& values);

    // A value; a text's or blob's bytes are the store's until it changes.
    Cell cell(int row, int column) const;
    // A value as Statement::value gives it.
    QVariant value(int row, int column) const;
    void readRow(int row, QVariantList* out) const;
    // Puts the rows in the order given: the new row i is the old row order[i].
    void reorder(const LargeArray<size_t>& order);

private:
    struct Slot {
        qint64 payload = 0; // the integer, the bits of the real, or where the bytes begin
        quint32 size = 0;
        Cell::Kind kind = Cell::Kind::Null;
    };
    void put(Slot& slot, const Cell& cell);

    int m_columns = 0;
    std::vector<Slot> m_slots; // row by row
    std::vector<char> m_bytes;
};

} // namespace sd
