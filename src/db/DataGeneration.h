#pragma once

#include <QString>
#include <optional>

namespace sd {

class Database;

// A number of the shop's data that 数据恢复, 数据初始化 and 历史数据清除 change, in the one row of
// its table: a connection remembers the one it read (at connect, at each refresh of a list) and
// its next write transaction, under the write lock, refuses when another workstation changed it
// meanwhile. A database without the table (before its upgrade, read-only) is never refused.
inline const QString kDataGenerationTable = QStringLiteral("数据代数");
inline const QString kDataReplaced = QStringLiteral("数据已被其他工作站恢复或初始化，请重新检索！");

// Empty when the database has no such table or row.
std::optional<qint64> readDataGeneration(Database& db);
// At connect: what `db` read is the one its writes are checked against.
void rememberDataGeneration(Database& db);
// At a refresh: the same, where the database keeps one (outside a transaction only).
void refreshDataGeneration(Database& db);
// Inside the caller's write transaction: a new number, which `db` takes as its own at the commit;
// nothing where the table is missing.
bool advanceDataGeneration(Database& db, QString* error = nullptr);
// The table with its row, for an upgrade; inside the caller's transaction.
bool addDataGenerationTable(Database& db, QString* error = nullptr);

} // namespace sd
