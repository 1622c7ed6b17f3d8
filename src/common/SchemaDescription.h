#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace sd::schema {

// What a column holds. The file declares Whole, Bool and Money as INTEGER (money in ten-thousandths
// of a yuan) and Text and Date as TEXT (a date as yyyy-mm-dd); the server as BIGINT and byte-ordered
// text.
enum class Kind { Whole, Text, Date, Bool, Money };

struct Column {
    QString name;
    Kind kind = Kind::Text;
    bool flag = false; // NOT NULL DEFAULT 0 (the permission flags)
};

struct Table {
    QString name;
    QList<Column> columns;
    bool beside = false; // made IF NOT EXISTS: it came after the eight tables (audit log, identity)
    QStringList columnNames() const;
};

struct Index {
    QString name;
    QString table;
    QStringList columns;
    QString where; // a partial index's condition, the same text on both engines
    bool beside = false;
    // A server's entries also hold the rowid: a whole list read in this index's order (or summed
    // from it) then comes from the index alone. Not for lookups: the rowid there costs the server
    // its folding of repeated keys, for rows it reads anyway.
    bool holdsRowid = false;
};

enum class Engine { File, Server };

// The eight tables of the shop, in the order they are made.
const QList<Table>& shopTables();
// The audit trail and the identity of the database, kept beside them.
const Table& auditLogTable();
const Table& identityTable();
// The generation of the shop's data (db/DataGeneration), kept apart: no backup carries it.
const Table& generationTable();
// The server's record of the schema version (a file keeps it in its header).
const Table& versionTable();
// The counter's tables, beside the shop's: intake tickets, the log of their states, and which
// machine a repair replaced (the serial chain).
const QList<Table>& counterTables();
const QList<Index>& counterIndexes();
// Every table above but the version's and the generation's.
QList<Table> allTables();
// The shop's indexes, then the audit trail's.
const QList<Index>& shopIndexes();
const QList<Index>& auditLogIndexes();

const Table* findTable(const QString& name);
std::optional<Kind> columnKind(const QString& table, const QString& column);
// True when some table of the schema has a column of that name and kind (for a result column whose
// origin is unknown).
bool anyColumnIs(const QString& column, Kind kind);

QString createTableSql(const Table& table, Engine engine);
QString createIndexSql(const Index& index, Engine engine);

} // namespace sd::schema
