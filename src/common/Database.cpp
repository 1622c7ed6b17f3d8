#include "common/Database.h"

#include <sqlite3.h>

#include <QFileInfo>

namespace sd {

namespace {
QString errorText(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("database is not open");
}
} // namespace

Database::~Database() {
    close();
}

bool Database::open(const QString& path, const QString& key, QString* error, bool create) {
    close();
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        close();
        return false;
    };
    if (!create && !QFileInfo(path).isFile())
        return fail(QStringLiteral("file not found: ") + path);
    int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    QByteArray nativePath = path.toUtf8();
    int rc = sqlite3_open_v2(nativePath.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK)
        return fail(errorText(m_db));
    m_path = path;
    QByteArray k = key.toUtf8();
    if (sqlite3_key(m_db, k.constData(), static_cast<int>(k.size())) != SQLITE_OK)
        return fail(errorText(m_db));
    sqlite3_busy_timeout(m_db, 2000);
    // The key is only checked when a page is read.
    if (sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(errorText(m_db));
    return true;
}

void Database::close() {
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_path.clear();
}

bool Database::execScript(const QString& sql, QString* error) {
    if (!m_db) {
        if (error)
            *error = errorText(nullptr);
        return false;
    }
    char* message = nullptr;
    QByteArray text = sql.toUtf8();
    if (sqlite3_exec(m_db, text.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        if (error)
            *error = message ? QString::fromUtf8(message) : errorText(m_db);
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool Database::exec(const QString& sql, const QVariantList& params, QString* error) {
    Statement st(*this, sql);
    st.bindAll(params);
    if (!st.exec()) {
        if (error)
            *error = st.error();
        return false;
    }
    return true;
}

QVariant Database::scalar(const QString& sql, const QVariantList& params, QString* error) {
    Statement st(*this, sql);
    st.bindAll(params);
    if (st.next())
        return st.value(0);
    if (error)
        *error = st.error();
    return {};
}

bool Database::inTransaction() const {
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

bool Database::tableExists(const QString& name) {
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?"), {name})
               .toLongLong() > 0;
}

bool Database::indexExists(const QString& name) {
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name=?"), {name})
               .toLongLong() > 0;
}

QString Database::lastErrorText() const {
    return errorText(m_db);
}

qint64 Database::changes() const {
    return m_db ? sqlite3_changes(m_db) : 0;
}

Statement::Statement(Database& db, const QString& sql) : m_db(db.handle()) {
    if (!m_db) {
        m_error = errorText(nullptr);
        return;
    }
    QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size()), &m_stmt, &tail) !=
        SQLITE_OK) {
        m_error = errorText(m_db);
        m_stmt = nullptr;
        return;
    }
    if (!m_stmt) {
        m_error = QStringLiteral("empty statement");
        return;
    }
    while (tail && *tail && (*tail == ' ' || *tail == '\n' || *tail == '\r' || *tail == '\t' || *tail == ';'))
        ++tail;
    if (tail && *tail) {
        m_error = QStringLiteral("only one statement is allowed");
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

Statement::~Statement() {
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

void Statement::bind(int index, const QVariant& value) {
    if (!m_stmt)
        return;
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_stmt, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob(m_stmt, index, bytes.constData(), static_cast<int>(bytes.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        default: {
            QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, text.constData(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK && m_error.isEmpty())
        m_error = errorText(m_db);
}

void Statement::bindAll(const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
}

bool Statement::next() {
    if (!m_stmt || !m_error.isEmpty())
        return false;
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        m_error = errorText(m_db);
    return false;
}

bool Statement::exec() {
    while (next()) {
    }
    return m_error.isEmpty();
}

void Statement::reset() {
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    m_error.clear();
}

int Statement::columnCount() const {
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

QString Statement::columnName(int column) const {
    return m_stmt ? QString::fromUtf8(sqlite3_column_name(m_stmt, column)) : QString();
}

QVariant Statement::value(int column) const {
    if (!m_stmt)
        return {};
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column)),
                                          sqlite3_column_bytes(m_stmt, column)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, column)),
                                   sqlite3_column_bytes(m_stmt, column)));
    default:
        return {};
    }
}

bool Statement::isInteger(int column) const {
    return m_stmt && sqlite3_column_type(m_stmt, column) == SQLITE_INTEGER;
}

qint64 Statement::integer(int column) const {
    return m_stmt ? sqlite3_column_int64(m_stmt, column) : 0;
}

Transaction::Transaction(Database& db) : m_db(db) {
    m_active = db.exec(QStringLiteral("BEGIN IMMEDIATE"), {}, &m_error);
}

Transaction::~Transaction() {
    rollback();
}

bool Transaction::commit(QString* error) {
    if (!m_active) {
        if (error)
            *error = m_error.isEmpty() ? QStringLiteral("no transaction is active") : m_error;
        return false;
    }
    if (!m_db.exec(QStringLiteral("COMMIT"), {}, &m_error)) {
        if (error)
            *error = m_error;
        rollback();
        return false;
    }
    m_active = false;
    return true;
}

void Transaction::rollback() {
    if (m_active) {
        if (m_db.inTransaction())
            m_db.exec(QStringLiteral("ROLLBACK"));
        m_active = false;
    }
}

} // namespace sd
