#pragma once

#include <QDate>
#include <QString>

namespace sd {

class Database;

// Deletes the sales, payments, repairs and account entries dated before `day` (rows of `day`
// itself stay). Customers, operators, repair items and townships are never touched.
// All four deletes or none.
bool purgeHistoryBefore(Database& db, const QDate& day, QString* error = nullptr);

} // namespace sd
