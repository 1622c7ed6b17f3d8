/*
 * Stores a table's cells row by row in one flat vector, with the texts of records and footer in
 * one shared buffer. Call setColumns first: it discards all earlier content, and the column count
 * it sets is what divides the cells into rows.
 */
#include "gui/reports/export/ExportTable.h"

#include <bit>

namespace sd {

void ExportTable::setColumns(const QList<Column>& columns) {
    m_columns = columns;
    m_money.assign(static_cast<size_t>(columns.size()), false);
    m_cells.clear();
    m_footer.clear();
    m_text.clear();
}

void ExportTable::reserveRows(int rows, qsizetype textChars) {
    m_cells.reserve(static_cast<size_t>(rows) * static_cast<size_t>(m_columns.size()));
    if (textChars > 0)
        m_text.reserve(textChars);
}

void ExportTable::addReal(double value, QStringView shown) {
    push(m_cells, Kind::Real, std::bit_cast<qint64>(value), shown);
}

// The division drops an unfinished row: 7 cells in 3 columns count as 2 rows.
int ExportTable::rowCount() const {
    return m_columns.isEmpty() ? 0 : static_cast<int>(m_cells.size() / static_cast<size_t>(m_columns.size()));
}

void ExportTable::setFooter(const QList<Cell>& footer) {
    m_footer.clear();
    for (const Cell& c : footer) {
        qint64 number = c.kind == Kind::Real ? std::bit_cast<qint64>(c.real) : c.integer;
        push(m_footer, c.kind, number, c.text);
    }
}

// The offset is the buffer's length before the append, which is where this text will start.
void ExportTable::push(std::vector<Stored>& to, Kind kind, qint64 number, QStringView text) {
    to.push_back(
        Stored{number, static_cast<quint32>(m_text.size()), static_cast<quint32>(text.size()), kind});
    m_text.append(text);
}

ExportTable::Line ExportTable::line(int line) const {
    if (line == 0)
        return Line::Title;
    return line <= rowCount() ? Line::Record : Line::Footer;
}

ExportTable::Cell ExportTable::lineCell(int line, int column) const {
    switch (this->line(line)) {
    case Line::Title: {
        Cell c;
        c.kind = Kind::Text;
        c.text = m_columns[column].title;
        return c;
    }
    case Line::Record:
        return cell(line - 1, column);
    case Line::Footer:
        break;
    }
    return footer(column);
}

// The returned text is a view into m_text, so use it before more cells are added or setColumns is
// called.
ExportTable::Cell ExportTable::unpack(const Stored& s) const {
    Cell c;
    c.kind = s.kind;
    if (s.kind == Kind::Real)
        c.real = std::bit_cast<double>(s.number);
    else
        c.integer = s.number;
    c.text = QStringView(m_text).mid(s.offset, s.length);
    return c;
}

} // namespace sd
