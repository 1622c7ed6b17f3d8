#include "core/maintenance/Backup.h"

#include "common/FailureText.h"
#include "common/FileUtil.h"
#include "common/IniFile.h"
#include "common/ProgramFolder.h"
#include "core/data/Schema.h"
#include "db/CipherPages.h"
#include "db/CustomerSearchIndex.h"
#include "db/Database.h"
#include "db/DatabaseBackend.h"
#include "db/DatabaseIdentity.h"
#include "db/DatabasePassword.h"
#include "db/Dialect.h"
#include "db/ShopSchema.h"

#include "common/DatabaseStamp.h"
#include "platform/File.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>

namespace sd {

namespace {
bool ensureBackupFolder(QString* error) {
    if (QDir().mkpath(backupFolder()))
        return true;
    if (error)
        *error = QStringLiteral("cannot create ") + backupFolder();
    return false;
}

// Runs `work` while a read transaction holds the shared lock, so no writer can change the file.
bool withReadLock(Database& db, QString* error, const std::function<bool()>& work) {
    if (!db.isOpen()) {
        if (error)
            *error = QStringLiteral("database is not open");
        return false;
    }
    if (db.inTransaction()) {
        if (error)
            *error = QStringLiteral("a transaction is still open");
        return false;
    }
    if (!db.backend().beginConsistentRead(db, error))
        return false;
    const bool ok = work();
    db.backend().endConsistentRead(db);
    return ok;
}

const QString kAuditLog = QStringLiteral("操作日志");

// The tables a copy of `db` holds, in order.
QStringList copiedTables(Database& db) {
    QStringList tables = shopTableNames();
    for (const QString& beside : QStringList{kAuditLog, kDatabaseIdentityTable} + counterTableNames()) {
        if (db.tableExists(beside))
            tables << beside;
    }
    return tables;
}

// Fills a new database file at `tempPath` as the program makes one, with the rows `source` holds
// (for a source that is not itself a file).
bool fillFromRows(Database& source, const QString& tempPath, QString* why) {
    const QString key = databasePassword();
    Database file;
    if (!file.open(tempPath, key, why, true))
        return false;
    // A half-written temporary file is thrown away, so it needs no journal.
    if (!file.execScript(QStringLiteral("PRAGMA cache_size = -131072; PRAGMA journal_mode = OFF"), why))
        return false;
    Transaction tx(file);
    if (!tx.isActive()) {
        *why = tx.error();
        return false;
    }
    // The search index and the other indexes are built once at the end: inserting into them row
    // by row, in each index's own order, rewrote and re-encrypted pages scattered over the file
    // (a backup of the reference shop took over ten minutes).
    if (!createSchema(file, why) || !dropCustomerSearchIndex(file, QStringLiteral("main"), why))
        return false;
    QStringList names;
    QStringList indexes;
    {
        Statement list(file,
                       QStringLiteral("select name, sql from sqlite_master where type = 'index' and sql "
                                      "is not null order by name"));
        while (list.next()) {
            names << list.value(0).toString();
            indexes << list.value(1).toString();
        }
        if (!list.isValid() || list.hasError()) {
            *why = list.error();
            return false;
        }
    }
    for (const QString& name : names) {
        if (!file.execScript(QStringLiteral("DROP INDEX \"%1\"").arg(name), why))
            return false;
    }
    for (const QString& table : copiedTables(source)) {
        if (!copyTableRows(source, file, table, why))
            return false;
    }
    for (const QString& index : indexes) {
        if (!file.execScript(index, why))
            return false;
    }
    return createCustomerSearchIndex(file, why) && tx.commit(why);
}

bool copyDatabaseFile(Database& db, const QString& target, QString* error) {
    const QString key = databasePassword();
    // A file's pages are authenticated as they are copied, on a thread beside the copy: that and a
    // look at the copy's structure take about as long as the copy, where a quick_check of the copy
    // took five times as long. A file written from a server's rows gets the quick_check.
    CipherPages pages(key);
    const auto copied = [&pages](qint64 offset, const char* data, qint64 size) {
        pages.add(offset, data, size);
    };
    const FileCheck check = [&key, &pages](const QString& copy, QString* why) {
        return checkCopiedShopDatabaseFile(copy, key, pages, why);
    };
    const auto fill = [&db](const QString& tempPath, QString* why) {
        return fillFromRows(db, tempPath, why);
    };
    return db.backend().writeDatabaseFile(db, target, fill, copied, check, error);
}

// The stamp file: the database's stamp, the automatic backup made from it and that backup's stamp.
struct BackupStamp {
    QString database;
    QString backup;
    QString backupStamp;
};

BackupStamp readStamp() {
    QFile file(automaticBackupStampPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (lines.size() < 3)
        return {};
    return {lines[0], lines[1], lines[2]};
}

bool writeStamp(const QString& database, const QString& backupPath) {
    const QString backupStamp = fileChangeStamp(backupPath);
    const QByteArray text = (database + QLatin1Char('\n') + QFileInfo(backupPath).fileName() +
                             QLatin1Char('\n') + backupStamp + QLatin1Char('\n'))
                                .toUtf8();
    QString error;
    if (!backupStamp.isEmpty() && writeFileAtomically(automaticBackupStampPath(), text, &error))
        return true;
    // Without the stamp the next close makes a full copy: slower, never wrong.
    QFile::remove(automaticBackupStampPath());
    logFailure(QStringLiteral("保存自动备份标记"), error);
    return false;
}

// Gives `target` the file `existing` as a second name, replacing what was there.
bool linkOnto(const QString& existing, const QString& target) {
    platform::FileStatus from;
    if (!platform::pathStatus(existing, &from))
        return false;
    if (platform::sameFile(existing, target))
        return true;
    // Named like the other unfinished replacements, so a crash leftover is cleared at start.
    const QString temp = target + QStringLiteral(".link.new");
    platform::removeFile(temp);
    if (!platform::linkFile(existing, temp))
        return false;
    if (!platform::replaceFile(temp, target)) {
        platform::removeFile(temp);
        return false;
    }
    syncFolder(QFileInfo(target).absolutePath());
    return true;
}

const QRegularExpression& automaticName() {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})\\.bak$"));
    return pattern;
}

// Gives the file at `from` the new name `to` unless something has that name already.
bool renameWithoutReplacing(const QString& from, const QString& to, int* error) {
    if (platform::renameWithoutReplacing(from, to))
        return true;
    *error = errno;
    return false;
}

// The day's file is replaced only by a copy of the same database. Anything else there (a copy of
// another database, one made before databases had an identity, a legacy or foreign file, one that
// cannot be read) is first set aside as yyyy-MM-dd-HHmmss.bak, a name the thinning never deletes.
bool setAsideUnlessSameDatabase(Database& db, const QString& dayFile, QString* error) {
    platform::FileStatus st;
    if (!platform::pathStatus(dayFile, &st, false))
        return true;
    const QString identity = databaseIdentity(db);
    if (!identity.isEmpty() && databaseFileIdentity(dayFile, databasePassword()) == identity)
        return true;
    const QString stem = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    int why = 0;
    for (int n = 1;; ++n) {
        const QString name =
            stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".bak");
        const QString kept = QDir(backupFolder()).filePath(name);
        if (renameWithoutReplacing(dayFile, kept, &why)) {
            syncFolder(backupFolder());
            logFailure(QStringLiteral("自动备份"), QStringLiteral("%1 不是本数据库的备份，已改名为 %2")
                                                       .arg(QFileInfo(dayFile).fileName(), name));
            return true;
        }
        if (why != EEXIST) {
            if (error)
                *error = QFileInfo(dayFile).fileName() + QStringLiteral(": ") +
                         QString::fromLocal8Bit(std::strerror(why));
            return false;
        }
    }
}
} // namespace

bool copyTableRows(Database& from, Database& to, const QString& table, QString* error) {
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const QStringList columns = dialect::tableColumns(table);
    if (columns.isEmpty())
        return fail(QStringLiteral("unknown table ") + table);
    QStringList names;
    for (const QString& c : columns)
        names << QLatin1Char('"') + c + QLatin1Char('"');
    const int width = static_cast<int>(columns.size()) + 1;
    const int perInsert = std::clamp(to.backend().maxParameters() / width, 1, 500);
    const int perRead = perInsert * 20;
    // The limit is written into the statement: with a parameter there, a server's generic plan
    // for it may sort the whole table on every batch instead of walking the rowid's index.
    Statement read(from, QStringLiteral("SELECT rowid,%1 FROM \"%2\" WHERE rowid > ? ORDER BY rowid LIMIT %3")
                             .arg(names.join(QLatin1Char(',')), table)
                             .arg(perRead));
    Statement insert(to, to.backend().insertKeepingRowidSql(table, columns, perInsert));
    if (!read.isValid())
        return fail(read.error());
    if (!insert.isValid())
        return fail(insert.error());
    auto write = [&](Statement& st, const QVariantList& values) {
        st.reset();
        st.bindAll(values);
        return st.exec() || fail(st.error());
    };
    qint64 last = std::numeric_limits<qint64>::min();
    for (;;) {
        read.reset();
        read.bind(1, last);
        QVariantList values;
        int rows = 0;
        int readRows = 0;
        while (read.next()) {
            ++readRows;
            last = read.integer(0);
            for (int c = 0; c < width; ++c)
                values << read.value(c);
            if (++rows == perInsert) {
                if (!write(insert, values))
                    return false;
                values.clear();
                rows = 0;
            }
        }
        if (read.hasError())
            return fail(read.error());
        if (rows > 0) {
            Statement tail(to, to.backend().insertKeepingRowidSql(table, columns, rows));
            if (!tail.isValid())
                return fail(tail.error());
            if (!write(tail, values))
                return false;
        }
        if (readRows < perRead)
            return true;
    }
}

bool backupDatabaseFile(Database& db, const QString& target, QString* error) {
    return withReadLock(db, error, [&] { return copyDatabaseFile(db, target, error); });
}

QString automaticBackupPath(const QDate& day) {
    return QDir(backupFolder()).filePath(day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".bak"));
}

QString automaticBackupStampPath() {
    return QDir(backupFolder()).filePath(QStringLiteral(".automatic-backup"));
}

bool makeAutomaticBackup(Database& db, QString* error, const QDate& today) {
    if (!ensureBackupFolder(error))
        return false;
    const QString target = automaticBackupPath(today);
    const bool made = withReadLock(db, error, [&] {
        if (!setAsideUnlessSameDatabase(db, target, error))
            return false;
        const QString database = db.backend().changeStamp(db, copiedTables(db));
        const BackupStamp last = readStamp();
        const QString lastPath = QDir(backupFolder()).filePath(last.backup);
        if (!database.isEmpty() && database == last.database &&
            automaticName().match(last.backup).hasMatch() && fileChangeStamp(lastPath) == last.backupStamp &&
            linkOnto(lastPath, target)) {
            writeStamp(database, target);
            return true;
        }
        if (!copyDatabaseFile(db, target, error))
            return false;
        writeStamp(database, target);
        return true;
    });
    if (made)
        thinAutomaticBackups(today, automaticBackupKeepDays());
    return made;
}

int automaticBackupKeepDays() {
    bool ok = false;
    const int days = settingsFile()
                         .readString(QStringLiteral("备份"), QStringLiteral("自动备份保留天数"))
                         .trimmed()
                         .toInt(&ok);
    return ok && days >= 0 ? days : 30;
}

QStringList automaticBackupsToRemove(const QStringList& names, const QDate& today, int keepDays) {
    if (keepDays <= 0)
        return {};
    std::map<QDate, QString> byDay;
    for (const QString& name : names) {
        const QRegularExpressionMatch match = automaticName().match(name);
        const QDate day =
            match.hasMatch() ? QDate::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd")) : QDate();
        if (day.isValid())
            byDay.emplace(day, name);
    }
    if (byDay.empty())
        return {};
    const QDate firstKept = today.addDays(1 - keepDays);
    const QDate newest = byDay.rbegin()->first;
    QStringList remove;
    QDate month;
    for (const auto& [day, name] : byDay) {
        const QDate monthOfDay(day.year(), day.month(), 1);
        const bool firstOfMonth = monthOfDay != month;
        month = monthOfDay;
        if (!firstOfMonth && day < firstKept && day != newest)
            remove << name;
    }
    return remove;
}

void thinAutomaticBackups(const QDate& today, int keepDays) {
    const QDir folder(backupFolder());
    for (const QString& name : automaticBackupsToRemove(folder.entryList(QDir::Files), today, keepDays)) {
        QFile file(folder.filePath(name));
        if (!file.remove())
            logFailure(QStringLiteral("删除旧的自动备份"), file.errorString());
    }
}

bool keepSafetyCopy(Database& db, const QString& label, QString* path, QString* error) {
    if (!ensureBackupFolder(error))
        return false;
    const QString stem = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss-")) + label;
    QString target = QDir(backupFolder()).filePath(stem + QStringLiteral(".bak"));
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = QDir(backupFolder()).filePath(stem + QStringLiteral("-%1.bak").arg(n));
    if (!backupDatabaseFile(db, target, error))
        return false;
    if (path)
        *path = target;
    return true;
}

QString safetyCopyNotice(const QString& label, const QString& path) {
    return label + QStringLiteral("的数据库已保存为：") + QDir::toNativeSeparators(path);
}

QString safetyCopyFailure(const QString& label, const QString& operation) {
    return QStringLiteral("无法在backup文件夹中保存%1的数据库，%2没有进行。").arg(label, operation);
}

} // namespace sd
