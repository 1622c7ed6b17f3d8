#pragma once

#include "platform/SingleInstance.h"

namespace sd {

// Only tells copies apart; the lock on the database (DatabaseLock) is what keeps two programs off
// one database.
using platform::SingleInstance;

inline const QString kSingleInstanceName = QStringLiteral("zerevirorozaduvirizuzararurud");

} // namespace sd
