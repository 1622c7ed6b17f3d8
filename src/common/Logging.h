#pragma once

#include <QLoggingCategory>
#include <QString>

// The program's log categories. Warnings and worse are on; a developer turns on more with
// QT_LOGGING_RULES, e.g. "sd.db.debug=true" for every statement with its time.
Q_DECLARE_LOGGING_CATEGORY(lcDb)          // sd.db
Q_DECLARE_LOGGING_CATEGORY(lcServer)      // sd.server
Q_DECLARE_LOGGING_CATEGORY(lcExport)      // sd.export
Q_DECLARE_LOGGING_CATEGORY(lcMaintenance) // sd.maintenance
Q_DECLARE_LOGGING_CATEGORY(lcStartup)     // sd.startup
Q_DECLARE_LOGGING_CATEGORY(lcFailure)     // sd.failure: what logFailure() writes

namespace sd {

// Past this size the log is moved to servicedesk.log.1 (replacing an older one) and begun again.
constexpr qint64 kLogCapBytes = 1024 * 1024;

// Sends the messages of the categories above to servicedesk.log in the program folder, one dated
// line each; every other message goes where it went before. Called by each program's main().
void installLogHandler();

// Appends one line to the log as the handler does: dated, in one write, the file its owner's
// alone, moved aside once it has grown past kLogCapBytes. A log that cannot be written never
// stops the program.
void appendLogLine(const QString& text);

} // namespace sd
