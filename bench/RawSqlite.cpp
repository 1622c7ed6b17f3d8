#include "RawSqlite.h"

#include <sqlite3.h>

#include <QFileInfo>

namespace sd::bench {

namespace {

QString errorOf(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

bool bindValue(sqlite3_stmt* st, int index, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return sqlite3_bind_null(st, index) == SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return sqlite3_bind_int64(st, index, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
        return sqlite3_bind_double(st, index, value.toDouble()) == SQLITE_OK;
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(st, index, text.constData(), static_cast<int>(text.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
}

// Keeps the reads of every column from being optimised away.
volatile qint64 g_sink = 0;

} // namespace

RawConnection::~RawConnection() {
    close();
}

bool RawConnection::open(const QString& path, const QString& key, QString* error) {
    close();
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("no file ") + path;
        return false;
    }
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        if (error)
            *error = errorOf(m_db);
        close();
        return false;
    }
    const QByteArray k = key.toUtf8();
    sqlite3_key(m_db, k.constData(), static_cast<int>(k.size()));
    sqlite3_busy_timeout(m_db, 2000);
    // The program's connection keeps as many decrypted pages (src/core/data/DM1.cpp).
    if (sqlite3_exec(m_db, "PRAGMA cache_size = -65536; select count(*) from sqlite_master", nullptr, nullptr,
                     nullptr) != SQLITE_OK) {
        if (error)
            *error = errorOf(m_db);
        close();
        return false;
    }
    return true;
}

void RawConnection::close() {
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void RawConnection::releaseCache() {
    if (m_db)
        sqlite3_db_release_memory(m_db);
}

qint64 RawConnection::run(const BoundStatement& statement, QString* error) {
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = statement.sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, sql.constData(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) {
        if (error)
            *error = errorOf(m_db);
        return -1;
    }
    for (int i = 0; i < statement.params.size(); ++i)
        bindValue(st, i + 1, statement.params[i]);
    const int columns = sqlite3_column_count(st);
    qint64 rows = 0;
    qint64 sink = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                sink += sqlite3_column_int64(st, c);
                break;
            case SQLITE_FLOAT:
                sink += static_cast<qint64>(sqlite3_column_double(st, c));
                break;
            case SQLITE_TEXT:
                sink += sqlite3_column_text(st, c)[0] + sqlite3_column_bytes(st, c);
                break;
            case SQLITE_BLOB:
                sink += sqlite3_column_bytes(st, c);
                break;
            default:
                break;
            }
        }
    }
    g_sink = g_sink + sink;
    if (rc != SQLITE_DONE) {
        if (error)
            *error = errorOf(m_db);
        sqlite3_finalize(st);
        return -1;
    }
    sqlite3_finalize(st);
    return rows;
}

bool RawConnection::runAll(const QStringList& statements, QString* error) {
    for (const QString& sql : statements) {
        if (run({sql, {}}, error) < 0)
            return false;
    }
    return true;
}

StatementTrace::StatementTrace(sqlite3* db) : m_db(db) {
    sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementTrace::callback, this);
}

StatementTrace::~StatementTrace() {
    sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
}

int StatementTrace::callback(unsigned kind, void* context, void* statement, void*) {
    if (kind != SQLITE_TRACE_STMT)
        return 0;
    auto* self = static_cast<StatementTrace*>(context);
    char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
    if (expanded) {
        self->m_statements << QString::fromUtf8(expanded);
        sqlite3_free(expanded);
    }
    return 0;
}

} // namespace sd::bench
