/*
 * Builds SQL text with a placeholder for each listed column, so values must be bound in list
 * order.
 */
#include "core/data/Columns.h"

namespace sd {

QString insertSql(const QString& table, const QStringList& columns) {
    return QStringLiteral("insert into ") + table + QStringLiteral(" (") +
           columns.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
           QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString assignments(const QStringList& columns) {
    // The separator gives every name but the last its "=?", hence the suffix; the list must not be
    // empty.
    return columns.join(QStringLiteral("=?,")) + QStringLiteral("=?");
}

} // namespace sd
