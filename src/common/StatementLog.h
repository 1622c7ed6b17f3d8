#pragma once

#include <QElapsedTimer>
#include <QString>

namespace sd {

// Writes a statement and the nanoseconds it took to sd.db at debug level.
void logStatement(const QString& sql, qint64 elapsedNs);

// A statement's time from its preparation to its end, reading its rows included, logged when it
// ends. Only with sd.db's debug messages on: otherwise it costs one check when it begins.
class StatementLog {
public:
    explicit StatementLog(const QString& sql);
    ~StatementLog();
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

private:
    QString m_sql; // empty when not logged
    QElapsedTimer m_timer;
};

} // namespace sd
