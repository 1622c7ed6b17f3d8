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

    // Prepares, binds, steps every row and reads every column. Rows read, or -1 on error.
    qint64 run(const BoundStatement& statement, QString* error = nullptr);
    // Plain statement texts, one after the other (a traced write replayed).
    bool runAll(const QStringList& statements, QString* error = nullptr);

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

private:
    static int callback(unsigned kind, void* context, void* statement, void* text);

    sqlite3* m_db;
    QStringList m_statements;
};

} // namespace sd::bench
