#pragma once

#include "common/DatabaseLock.h"
#include "common/ProgramFolder.h"
#include "common/SingleInstance.h"

namespace sd {

// Creates the windows that live for the whole run, after the main window, in their fixed order
// (edit operator, about box, sales and repair record editors, edit and add customer).
void createStartupDialogs();

// What one run of servicedesk holds until it ends: the named lock in the temp folder and the
// lock on the database of the program folder.
struct RunLocks {
    SingleInstance instance{kSingleInstanceName};
    DatabaseLock database{databasePath()};
};

// False when this copy must end before touching anything: another copy that shares the temp
// folder runs (silently), or another program holds the database, whatever its temp folder
// ("无法连接到指定的数据库！请重试！" with the cause). A database whose lock cannot be taken at all
// (read-only folder) still opens.
bool takeRunLocks(RunLocks& locks);

// Removes what a crashed run left: half-written replacements and conversions beside the database,
// the backups and the settings file, and dead compactions' copies in the temp folder. Runs once
// the program holds its single-instance lock, before the database is opened.
void removeCrashLeftovers();

// Earlier versions left the database readable by every account of the computer, while its key is
// the one every shop has: a database the user owns loses the rights of group and others (said in
// the log).
void protectDatabaseFile();

} // namespace sd
