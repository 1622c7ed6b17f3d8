#pragma once

#include "core/data/TableQuery.h"
#include "db/ShopSchema.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace sd {

class Database;

// The trail of entries, corrections, deletions, collections, restores, initialisations and purges: one
// row per change, written in the change's own transaction. It is not one of the shop's eight
// tables: initialisation and purge leave it, and the schema check of a backup ignores it.
inline const QString kAuditLogTable = QStringLiteral("操作日志");

namespace audit {
inline const QString kEntry = QStringLiteral("录入");
inline const QString kCorrect = QStringLiteral("修改");
inline const QString kDelete = QStringLiteral("删除");
inline const QString kCollect = QStringLiteral("补收");
inline const QString kRestore = QStringLiteral("恢复");
inline const QString kInitialise = QStringLiteral("初始化");
inline const QString kPurge = QStringLiteral("清除");
inline const QString kUpgrade = QStringLiteral("升级");
} // namespace audit

// The name the log stores and shows for `table`: the shop's name, not the technical one.
QString auditTableName(const QString& table);

// Writes one row stamped with the current time and the logged-in operator. Runs inside the
// caller's transaction, so a change that is rolled back leaves no row.
bool writeAuditLog(Database& db, const QString& action, const QString& table, const QString& key,
                   const QString& before, const QString& after, QString* error = nullptr);

// A row's values of `table` as "列=值" pairs (money as yuan, null empty); a password is never written.
QString auditPairs(const QString& table, const QStringList& columns, const QVariantList& values);
// The pairs of only the columns whose text differs between `before` and `after`.
void auditChanges(const QString& table, const QStringList& columns, const QVariantList& before,
                  const QVariantList& after, QString* beforeText, QString* afterText);
// The columns of the first row of `table` matching `where`; nothing when no row matches (an
// empty list) or the read fails (std::nullopt with `error`).
std::optional<QVariantList> readAuditRow(Database& db, const QString& table, const QStringList& columns,
                                         const QString& where, const QVariantList& params,
                                         QString* error = nullptr);
// What identifies a row of `table` in the log: its id, customer number, operator number or name.
QString auditKey(const QString& table, const QStringList& columns, const QVariantList& values);

// The log rows of the days `from` … `to`, of one operator and one action (empty: any), newest first.
TableQuery auditLogQuery(const QDate& from, const QDate& to, const QString& operatorNumber,
                         const QString& action);
// The operators and actions the log holds, for the filters; empty without a log.
bool auditLogValues(Database& db, const QString& column, QStringList* values, QString* error = nullptr);

} // namespace sd
