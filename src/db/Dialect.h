#pragma once

#include <QString>
#include <QStringList>

namespace sd::dialect {

// The columns of a shop table, the audit trail or the identity table, in order, as the schema's
// description lists them; empty for another name. Where the engines' SQL differs, the backend
// supplies the fragment (common/DatabaseBackend.h).
QStringList tableColumns(const QString& table);

} // namespace sd::dialect
