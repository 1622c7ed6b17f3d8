#pragma once

namespace sd {

// Creates the windows that live for the whole run, after the main window, in their fixed order
// (edit operator, about box, sales and repair record editors, edit and add customer).
void createStartupDialogs();

// Removes what a crashed run left: half-written replacements and conversions beside the database,
// the backups and the settings file, and dead compactions' copies in the temp folder. Runs once
// the program holds its single-instance lock, before the database is opened.
void removeCrashLeftovers();

} // namespace sd
