#pragma once

#include "common/Database.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace sd {

// One prepared statement of a backend; Statement is its caller's face.
class BackendStatement {
public:
    virtual ~BackendStatement() = default;
    virtual bool isValid() const = 0;
    const QString& error() const { return m_error; }
    void clearError() { m_error.clear(); }
    void setError(const QString& text) { m_error = text; }

    virtual void bind(int index, const QVariant& value) = 0;
    virtual bool next() = 0;
    virtual void reset() = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual QVariant value(int column) const = 0;
    virtual bool isInteger(int column) const = 0;
    virtual qint64 integer(int column) const = 0;
    virtual Cell cell(int column) const = 0;

protected:
    QString m_error;
};

// One connection to one engine. Everything in which the engines differ is a method here.
class DatabaseBackend {
public:
    virtual ~DatabaseBackend() = default;

    virtual bool isServer() const = 0;
    virtual std::unique_ptr<BackendStatement> prepare(const QString& sql) = 0;
    virtual bool execScript(const QString& sql, QString* error) = 0;
    virtual bool inTransaction() const = 0;
    virtual QString lastErrorText() const = 0;
    virtual qint64 changes() const = 0;
    virtual bool tableExists(Database& db, const QString& name) = 0;
    virtual bool indexExists(Database& db, const QString& name) = 0;
    virtual bool isReadOnly() const = 0;

    // A write transaction that keeps every other writer out until it ends.
    virtual bool beginWrite(Database& db, QString* error) = 0;
    // A read transaction for a run of statements, where it saves work; false where it does not.
    virtual bool beginReadSnapshot(Database& db) = 0;

    virtual bool scanRowids(Database& db, const QString& sql, const QVariantList& params, int sumColumns,
                            RowidScan* out, QString* error) = 0;
};

} // namespace sd
