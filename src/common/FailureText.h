#pragma once

#include <QString>

namespace sd {

// A failure as the shop sees it: a Chinese sentence naming the cause (disk full, read-only,
// damaged file, wrong key …) for the raw English text of SQLite or the OS. Texts that name no
// known cause, and texts that begin in Chinese (the program's own), come back unchanged.
QString failureCause(const QString& rawError);

// Logs "context: rawError" as a warning of sd.failure: with the programs' handler installed
// (installLogHandler()), one dated line in the log file in the program folder.
void logFailure(const QString& context, const QString& rawError);
QString failureLogPath(); // program folder/servicedesk.log

} // namespace sd
