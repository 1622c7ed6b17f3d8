#include "db/Compaction.h"

#include "common/DatabaseFileCheck.h"
#include "common/DatabaseLock.h"
#include "common/DatabaseStamp.h"
#include "common/FileUtil.h"
#include "db/CustomerSearchIndex.h"
#include "db/Database.h"
#include "db/ShopSchema.h"
#include "platform/File.h"
#include "platform/FileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <exception>
#include <memory>

namespace sd {

namespace {

bool isLegacyJetFile(const QString& path) {
    // Regular files only (checked by the caller), read without blocking.
    const int fd = platform::openFile(path, platform::OpenRead | platform::OpenNonBlocking);
    if (fd < 0)
        return false;
    static const QByteArray jetHeader = QByteArray("\x00\x01\x00\x00Standard Jet DB", 19);
    QByteArray header(jetHeader.size(), '\0');
    const bool read = platform::readFile(fd, header.data(), header.size()) == header.size();
    platform::closeFile(fd);
    return read && header == jetHeader;
}

// The compaction's output file: created empty and exclusively in the temp folder, and kept (not
// deleted and re-created by name) so that nobody else can slip a file or link in under that name.
std::unique_ptr<QTemporaryFile> makeTempFile(QString* error) {
    const QString folder = QDir::toNativeSeparators(QDir::tempPath());
    if (folder.size() > kMaxTempFolderLength) {
        *error = QStringLiteral("the temp folder path is too long");
        return nullptr;
    }
    auto file = std::make_unique<QTemporaryFile>(QDir(folder).filePath(QStringLiteral("~SMXXXXXX.tmp")));
    if (!file->open()) {
        *error = file->errorString();
        return nullptr;
    }
    // Held open and locked for the whole run: a file nobody holds belongs to a dead run.
    platform::markFileInUse(file->handle());
    if (file->fileName().size() > kMaxTempNameLength) {
        *error = QStringLiteral("the temp file name is too long");
        return nullptr;
    }
    return file;
}

bool compact(const QString& path, const QString& password, QString* error) {
    // Missing, a link to nothing or in a loop, not a file, unreadable: nothing is made in its place.
    if (const QString problem = databaseFileProblem(path); !problem.isEmpty()) {
        *error = problem;
        return false;
    }
    if (isLegacyJetFile(path)) {
        *error = QStringLiteral("the database is a legacy Jet file; start servicedesk once to convert it");
        return false;
    }

    // servicedesk keeps this lock for its whole run, whatever its temp folder; holding it here also
    // keeps servicedesk from starting while the file is being replaced. A lock that cannot be taken
    // proves nothing either way, so the file is left alone.
    DatabaseLock inUse(path);
    if (inUse.acquire(error) != DatabaseLock::Result::Acquired)
        return false;
    removeDeadCompactionFiles();
    // A file servicedesk did not leave there may be crafted to crash SQLite: a child reads it first.
    if (!databaseStampMatches(path) &&
        !checkShopDatabaseFileIsolated(path, password, error, IsolatedCheck::Open))
        return false;

    std::unique_ptr<QTemporaryFile> temp = makeTempFile(error);
    if (!temp)
        return false;
    const QString tempName = temp->fileName();

    Database db;
    if (!db.open(path, password, error))
        return false;
    // Once taken, the lock on the database stays until the connection closes, that is until the
    // compacted copy has replaced the file: no other program can write in between. Where a file
    // that is open cannot be replaced, it closes before the replace, and from there on the lock
    // file above keeps servicedesk and dbcompact out.
    if (!db.execScript(QStringLiteral("PRAGMA main.locking_mode = EXCLUSIVE"), error))
        return false;
    bool ok = db.exec(QStringLiteral("ATTACH DATABASE ? AS compacted KEY ?"), {tempName, password}, error);
    if (!ok)
        return false;
    // No journal file next to the output in the shared temp folder; the output is thrown away on failure.
    ok = db.execScript(QStringLiteral("PRAGMA compacted.journal_mode = MEMORY"), error);
    // Fails when another program has the database open in a transaction.
    ok = ok && db.execScript(QStringLiteral("BEGIN EXCLUSIVE"), error);
    if (ok) {
        Statement exportAll(db, QStringLiteral("SELECT sqlcipher_export('compacted')"));
        ok = exportAll.next();
        if (!ok)
            *error = exportAll.error();
    }
    // The copy of a customer table without indexes gets new rowids, which the search index is keyed
    // on: then the copy goes without it and servicedesk builds it again at the next open.
    if (ok) {
        const QVariant same =
            db.scalar(QStringLiteral("SELECT (SELECT total(rowid) FROM main.\"客户信息\") = "
                                     "(SELECT total(rowid) FROM compacted.\"客户信息\")"));
        if (same.toLongLong() != 1)
            ok = dropCustomerSearchIndex(db, QStringLiteral("compacted"), error);
    }
    // The export leaves out the header's user version.
    if (ok) {
        const QVariant userVersion = db.scalar(QStringLiteral("PRAGMA main.user_version"), {}, error);
        ok = userVersion.isValid() &&
             db.execScript(QStringLiteral("PRAGMA compacted.user_version = %1").arg(userVersion.toLongLong()),
                           error);
    }
    ok = ok && db.execScript(QStringLiteral("COMMIT"), error);
    if (!ok && db.inTransaction())
        db.execScript(QStringLiteral("ROLLBACK"));
    QString detachError;
    if (!db.execScript(QStringLiteral("DETACH DATABASE compacted"), &detachError) && ok) {
        *error = detachError;
        ok = false;
    }
    if (!ok)
        return false;
    if (!platform::replacesOpenFiles())
        db.close();
    // What lands beside the database is checked before it replaces it.
    const FileCheck check = [&password](const QString& copy, QString* why) {
        return checkShopDatabaseFile(copy, password, why);
    };
    if (!copyFileAtomically(tempName, path, error, check, kPrivateFileMode))
        return false;
    recordDatabaseStamp(path);
    return true;
}

bool compactServer(const ServerSettings& settings, QString* error) {
    Database db;
    if (!db.openServer(settings, error))
        return false;
    // The workstations name their connections; a tool of another name on the same database does
    // not count, and a connection that arrives during the vacuum waits for its tables.
    const QVariant others = db.scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE "
                                                     "datname = current_database() AND application_name = ? "
                                                     "AND pid <> pg_backend_pid()"),
                                      {kServerApplicationName}, error);
    if (!others.isValid())
        return false;
    if (others.toLongLong() > 0) {
        *error = QStringLiteral("database is locked: %1 other servicedesk or dbcompact connection(s) to %2")
                     .arg(others.toLongLong())
                     .arg(db.path());
        return false;
    }
    QStringList tables;
    {
        Statement list(db, QStringLiteral("SELECT tablename FROM pg_catalog.pg_tables WHERE "
                                          "schemaname = current_schema() ORDER BY tablename"));
        while (list.next())
            tables << QLatin1Char('"') +
                          list.value(0).toString().replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                          QLatin1Char('"');
        if (list.hasError() || !list.isValid()) {
            *error = list.error();
            return false;
        }
    }
    if (tables.isEmpty()) {
        *error = QStringLiteral("no such table: the shop's tables are missing on the server");
        return false;
    }
    // VACUUM skips, with a mere warning, the tables the user does not own (a clerk's login).
    const QVariant foreign =
        db.scalar(QStringLiteral("SELECT coalesce(string_agg(tablename, ', '), '') FROM pg_catalog.pg_tables "
                                 "WHERE schemaname = current_schema() AND "
                                 "NOT pg_has_role(current_user, tableowner, 'USAGE')"),
                  {}, error);
    if (!foreign.isValid())
        return false;
    if (!foreign.toString().isEmpty()) {
        *error = QStringLiteral("must be owner of table %1 to vacuum it (user %2)")
                     .arg(foreign.toString(), db.scalar(QStringLiteral("SELECT current_user")).toString());
        return false;
    }
    // VACUUM refuses to run inside a transaction block: a statement of its own.
    return db.execScript(QStringLiteral("VACUUM FULL ") + tables.join(QStringLiteral(", ")), error);
}

} // namespace

void removeDeadCompactionFiles() {
    // QTemporaryFile fills the six X of makeTempFile() with letters: nothing else is ours.
    static const QRegularExpression ours(QStringLiteral("\\A~SM[A-Za-z]{6}\\.tmp\\z"));
    const QDir temp(QDir::tempPath());
    for (const QString& name :
         temp.entryList({QStringLiteral("~SM*.tmp")}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (!ours.match(name).hasMatch())
            continue;
        const QString file = temp.filePath(name);
        // Only our own files, and only when no running compaction holds them.
        if (platform::isAbandonedOwnFile(file))
            QFile::remove(file);
    }
}

namespace {
template <class Run> bool guarded(Run run, QString* error) {
    QString text;
    bool ok = false;
    try {
        ok = run(&text);
    } catch (const std::exception& e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        text = QStringLiteral("unexpected failure");
    }
    if (error)
        *error = ok ? QString() : text;
    return ok;
}
} // namespace

bool CompactDatabaseFile(const QString& path, const QString& password, QString* error) {
    return guarded([&](QString* text) { return compact(path, password, text); }, error);
}

bool CompactServerDatabase(const ServerSettings& settings, QString* error) {
    return guarded([&](QString* text) { return compactServer(settings, text); }, error);
}

} // namespace sd
