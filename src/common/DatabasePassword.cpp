#include "common/DatabasePassword.h"

#include "common/IniFile.h"

namespace sd {

QString databasePassword() {
    return settingsFile().readString(kDatabaseSection, kDatabasePasswordKey, kDefaultDatabasePassword);
}

} // namespace sd
