#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

struct sqlite3;

namespace sd::bench {

// A statement as a window ran it: text and bound values.
struct BoundStatement {
    QString sql;
    QVariantList params;
};

// A second connection to the shop file through the SQLite C API alone: the floor our layers are
// measured against.
class RawConnection {
public:
    RawConnection() = default;
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool open(const QString& path, const QString& key, QString* error = nullptr);
    void close();
    // Drops the pages this connection holds in its page cache.
    void releaseCache();

    // Prepares, binds, steps every row (at most `limit` when not negative) and reads every column.
    // Rows read, or -1 on error.
    qint64 run(const BoundStatement& statement, QString* error = nullptr, qint64 limit = -1);
    // Plain statement texts, one after the other (a traced run replayed), each stepped for as many
    // rows as it was in the run.
    bool runAll(const QStringList& statements, const QList<qint64>& rows, QString* error = nullptr);

private:
    sqlite3* m_db = nullptr;
};

// Records the text, values filled in, of every statement that starts running on a connection
// while it lives.
class StatementTrace {
public:
    explicit StatementTrace(sqlite3* db);
    ~StatementTrace();
    StatementTrace(const StatementTrace&) = delete;
    StatementTrace& operator=(const StatementTrace&) = delete;

    const QStringList& statements() const { return m_statements; }
    // The rows each statement gave, in the same order.
    const QList<qint64>& rows() const { return m_rows; }

private:
    static int callback(unsigned kind, void* context, void* statement, void* text);

    sqlite3* m_db;
    QStringList m_statements;
    QList<qint64> m_rows;
    QList<void*> m_handles; // the statement behind each entry, while it may still give rows
};

} // namespace sd::bench
