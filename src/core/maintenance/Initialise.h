#pragma once

#include <QString>

namespace sd {

class Database;

// Empties every table and puts back the starting rows: the administrator "0001" with every
// permission and an empty password, and the six repair items. All of it or nothing.
bool initialiseDatabase(Database& db, QString* error = nullptr);

} // namespace sd
