#pragma once

#include "core/data/Money.h"

#include <QDate>
#include <QString>
#include <optional>

namespace sd {

class Database;

// Deletes the sales, payments, repairs and account entries dated before `day` (rows of `day`
// itself stay). Customers, operators, repair items and townships are never touched.
// All four deletes or none.
bool purgeHistoryBefore(Database& db, const QDate& day, QString* error = nullptr);

// The receivables a purge before a day would take with it: account entries still 未付款 with an
// amount other than 0, dated before the day.
struct UnpaidBefore {
    int count = 0;
    std::optional<Money> total = Money(); // nothing when the sum leaves the range of Money
};
bool unpaidBefore(Database& db, const QDate& day, UnpaidBefore* out, QString* error = nullptr);

// The purge question, with a line naming the receivables it would delete when there are any.
QString purgeQuestion(const UnpaidBefore& unpaid);

} // namespace sd
