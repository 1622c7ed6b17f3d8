/*
 * Packs cells into a flat array of fixed-size slots, with text and blob bytes appended to one
 * shared buffer, and unpacks them on demand. Both append paths grow the slot array by one row and
 * hand each cell to the same packing routine. Reads go from row and column to a slot, and from
 * there into the buffer. A slot refers to its bytes by offset, so the buffer may move as it grows.
 * The column count must be set by reset before rows are added: with zero columns an append stores
 * nothing and returns -1.
 */
#include "core/data/RowStore.h"

#include <bit>

namespace sd {

void RowStore::reset(int columns) {
    m_columns = std::max(0, columns);
    m_slots.clear();
    m_bytes.clear();
}

void RowStore::put(Slot& slot, const Cell& cell) {
    slot.kind = cell.kind;
    switch (cell.kind) {
    case Cell::Kind::Integer:
        slot.payload = cell.integer;
        break;
    case Cell::Kind::Real:
        slot.payload = std::bit_cast<qint64>(cell.real);
        break;
    case Cell::Kind::Text:
    case Cell::Kind::Blob:
        // The offset is taken before the bytes go in, so it marks their start: with 10 bytes
        // stored, a 3-byte text gets payload 10 and size 3, and the next one starts at 13.
        slot.payload = static_cast<qint64>(m_bytes.size());
        slot.size = static_cast<quint32>(cell.size);
        if (cell.size > 0)
            m_bytes.insert(m_bytes.end(), cell.data, cell.data + cell.size);
        break;
    case Cell::Kind::Null:
        break;
    }
}

int RowStore::appendFrom(const Statement& st, int firstColumn) {
    const size_t at = m_slots.size();
    m_slots.resize(at + static_cast<size_t>(m_columns));
    for (int c = 0; c < m_columns; ++c)
        put(m_slots[at + static_cast<size_t>(c)], st.cell(firstColumn + c));
    return rowCount() - 1;
}

int RowStore::append(const QVariantList& values) {
    const size_t at = m_slots.size();
    m_slots.resize(at + static_cast<size_t>(m_columns));
    // A list shorter than the row leaves the other slots as the nulls that resize made; values
    // beyond the column count are ignored.
    for (int c = 0; c < m_columns && c < values.size(); ++c) {
        const QVariant& v = values[c];
        Cell cell;
        // Declared outside the switch because cell.data points into it: the bytes must live until
        // put has copied them.
        QByteArray bytes;
        if (!v.isValid() || v.isNull()) {
            cell.kind = Cell::Kind::Null;
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::Short:
                cell.kind = Cell::Kind::Integer;
                cell.integer = v.toLongLong();
                break;
            case QMetaType::Double:
                cell.kind = Cell::Kind::Real;
                cell.real = v.toDouble();
                break;
            case QMetaType::QByteArray:
                bytes = v.toByteArray();
                cell.kind = Cell::Kind::Blob;
                break;
            // Types without a case of their own, such as an unsigned 64-bit number or a date, are
            // stored as the text QVariant converts them to.
            default:
                bytes = v.toString().toUtf8();
                cell.kind = Cell::Kind::Text;
                break;
            }
            cell.data = bytes.constData();
            cell.size = bytes.size();
        }
        put(m_slots[at + static_cast<size_t>(c)], cell);
    }
    return rowCount() - 1;
}

Cell RowStore::cell(int row, int column) const {
    Cell cell;
    if (row < 0 || column < 0 || column >= m_columns || row >= rowCount())
        return cell;
    // With 4 columns, row 2 and column 1 lead to slot 2 * 4 + 1 = 9.
    const Slot& slot =
        m_slots[static_cast<size_t>(row) * static_cast<size_t>(m_columns) + static_cast<size_t>(column)];
    cell.kind = slot.kind;
    switch (slot.kind) {
    case Cell::Kind::Integer:
        cell.integer = slot.payload;
        break;
    case Cell::Kind::Real:
        cell.real = std::bit_cast<double>(slot.payload);
        break;
    case Cell::Kind::Text:
    case Cell::Kind::Blob:
        // An empty text still points somewhere: it is a text, not a null.
        cell.data = slot.size > 0 ? m_bytes.data() + slot.payload : "";
        cell.size = slot.size;
        break;
    case Cell::Kind::Null:
        break;
    }
    return cell;
}

QVariant RowStore::value(int row, int column) const {
    return cell(row, column).toVariant();
}

void RowStore::readRow(int row, QVariantList* out) const {
    out->resize(m_columns);
    for (int c = 0; c < m_columns; ++c)
        (*out)[c] = value(row, c);
}

// Each entry must be the index of an existing row. With 3 columns, an order starting 2, 0 copies
// slots 6 to 8 and then 0 to 2. Only slots move: their offsets stay right because m_bytes is left
// as it is.
void RowStore::reorder(const LargeArray<size_t>& order) {
    std::vector<Slot> moved;
    moved.reserve(m_slots.size());
    const size_t width = static_cast<size_t>(m_columns);
    for (size_t from : order)
        moved.insert(moved.end(), m_slots.begin() + static_cast<std::ptrdiff_t>(from * width),
                     m_slots.begin() + static_cast<std::ptrdiff_t>((from + 1) * width));
    m_slots = std::move(moved);
}

} // namespace sd
