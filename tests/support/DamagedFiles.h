#pragma once

#include <QString>

namespace sdtest {

// Damaged files made from a fresh database. A one-page database keyed with `key` whose decrypted
// header declares `pageSize` where the codec uses 1024: SQLite 3.15 inside SQLCipher 3.4.1 dies
// with SIGSEGV on opening it when that is 512.
bool writeForeignPageSizeFile(const QString& path, const QString& key, int pageSize = 512);
// A shop database whose schema row of `table` names it a `type` ("view", "index") instead.
bool writeSchemaTypeMismatchFile(const QString& path, const QString& key, const QString& table,
                                 const QString& type);

} // namespace sdtest
