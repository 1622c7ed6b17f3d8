#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace sd {

// What a grid shows, taken once for writing a file or a printout: column titles, every record's
// cells with the kind of their stored value and their shown text, and the footer row. Cell texts
// share one buffer so a table of a hundred thousand rows stays small.
class ExportTable {
public:
    // Integer: a whole number; Money: ten-thousandths of a yuan; Real: a floating value;
    // Text: only the shown text counts; Null: an empty cell.
    enum class Kind : quint8 { Null, Integer, Money, Real, Text };

    struct Cell {
        Kind kind = Kind::Null;
        qint64 integer = 0; // Integer and Money
        double real = 0;    // Real
        QStringView text;   // as shown
    };

    struct Column {
        QString title;
        Qt::Alignment alignment = Qt::AlignLeft;
        int width = 80;    // screen pixels
        bool date = false; // its texts are dates, yyyy-mm-dd
    };

    // The grid's object name (the title of an HTML page).
    QString name;
    QString fontFamily;
    qreal fontPointSize = 9;
    QColor textColor = Qt::black;
    QColor cellColor = Qt::white;
    QColor titleColor = QColor(0xC0, 0xC0, 0xC0);
    QColor footerColor = QColor(0xC0, 0xC0, 0xC0);

    void setColumns(const QList<Column>& columns);
    const QList<Column>& columns() const { return m_columns; }
    int columnCount() const { return static_cast<int>(m_columns.size()); }

    void reserveRows(int rows, qsizetype textChars = 0);
    // Rows are filled cell by cell, left to right; a row is complete after columnCount() cells.
    void addNull() { push(m_cells, Kind::Null, 0, {}); }
    void addInteger(qint64 value, QStringView shown) { push(m_cells, Kind::Integer, value, shown); }
    void addMoney(qint64 units, QStringView shown) {
        m_money[m_cells.size() % m_money.size()] = true;
        push(m_cells, Kind::Money, units, shown);
    }
    void addReal(double value, QStringView shown);
    void addText(QStringView shown) { push(m_cells, Kind::Text, 0, shown); }
    int rowCount() const;
    // A column whose records hold money: its amounts and its sum are money too.
    bool isMoneyColumn(int column) const { return m_money[static_cast<size_t>(column)]; }
    Cell cell(int row, int column) const { return unpack(m_cells[index(row, column)]); }

    // The footer row, in the same kinds: static texts as Text, counts and sums as Money.
    void setFooter(const QList<Cell>& footer);
    bool hasFooter() const { return !m_footer.empty(); }
    Cell footer(int column) const { return unpack(m_footer[static_cast<size_t>(column)]); }

    // The lines of a file: the title row (its cells are Text), the records, the footer row.
    enum class Line { Title, Record, Footer };
    int lineCount() const { return 1 + rowCount() + (hasFooter() ? 1 : 0); }
    Line line(int line) const;
    Cell lineCell(int line, int column) const;

private:
    struct Stored {
        qint64 number;
        quint32 offset;
        quint32 length;
        Kind kind;
    };
    size_t index(int row, int column) const {
        return static_cast<size_t>(row) * static_cast<size_t>(m_columns.size()) + static_cast<size_t>(column);
    }
    void push(std::vector<Stored>& to, Kind kind, qint64 number, QStringView text);
    Cell unpack(const Stored& s) const;

    QList<Column> m_columns;
    std::vector<bool> m_money;
    std::vector<Stored> m_cells;
    std::vector<Stored> m_footer;
    QString m_text;
};

} // namespace sd
