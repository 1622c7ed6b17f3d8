/*
 * Looks the table up in the schema description, without asking any database.
 */
#include "db/Dialect.h"

#include "common/SchemaDescription.h"

namespace sd::dialect {

QStringList tableColumns(const QString& table) {
    const schema::Table* t = schema::findTable(table);
    return t ? t->columnNames() : QStringList();
}

} // namespace sd::dialect
