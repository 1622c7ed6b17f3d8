#pragma once

#include "core/data/Money.h"

#include <QDate>
#include <QString>
#include <optional>

namespace sd {

class Database;

// The money taken on one day: every 收款记录 row of that date, so old debts collected that day
// count with the day's paid sales and repairs.
struct DayTakings {
    int count = 0;
    std::optional<Money> total = Money(); // nothing when the sum leaves the range of Money
};
bool loadDayTakings(Database& db, const QDate& day, DayTakings* out, QString* error = nullptr);
// "当日收款 N 笔，共 X 元（含补收欠款）", X to two decimals.
QString dayTakingsText(const DayTakings& takings);

} // namespace sd
