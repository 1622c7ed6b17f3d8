#pragma once

#include "core/data/TableQuery.h"
#include "core/reports/ReportQueries.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace sd {

class Database;

// Which machine a repair replaced: one row per repair that handed the customer another machine,
// the replaced serial and the new one. The repair's own row keeps only the new serial, so this is
// how a machine's history is followed across a replacement, both ways.
inline const QString kSerialChainTable = QStringLiteral("机器更换记录");

// Inside the repair's save transaction. Nothing is written when `replaced` is empty or the same
// as `serial`.
bool recordReplacement(Database& db, qint64 repairNumber, const QString& replaced, const QString& serial,
                       QString* error = nullptr);

// `serial` and every serial linked to it through replacements, old and new, in the order found.
// Nothing with `error` when a read fails.
std::optional<QStringList> linkedSerials(Database& db, const QString& serial, QString* error = nullptr);

// The records of any of `serials` (account entries grouped by payment state, as the serial search
// of one machine shows them).
TableQuery historyBySerials(RecordTable table, const QStringList& serials);

// The customer numbers of the sales, repairs, account entries and tickets of `serials`, each once.
std::optional<QList<qint64>> serialCustomers(Database& db, const QStringList& serials,
                                             QString* error = nullptr);

} // namespace sd
