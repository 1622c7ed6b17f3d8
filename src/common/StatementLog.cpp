/*
 * StatementLog times a statement from its constructor to its destructor; the timer is started only
 * with debug logging on, so its validity also tells the destructor whether to log.
 */
#include "common/StatementLog.h"

#include "common/Logging.h"

namespace sd {

void logStatement(const QString& sql, qint64 elapsedNs) {
    qCDebug(lcDb).noquote()
        << QStringLiteral("%1 ms: %2").arg(elapsedNs / 1e6, 0, 'f', 3).arg(sql.simplified());
}

StatementLog::StatementLog(const QString& sql) {
    if (!lcDb().isDebugEnabled())
        return;
    m_sql = sql;
    m_timer.start();
}

StatementLog::~StatementLog() {
    if (m_timer.isValid())
        logStatement(m_sql, m_timer.nsecsElapsed());
}

} // namespace sd
