#include "common/ProgramFolder.h"

#include "common/DatabaseFileCheck.h"
#include "common/DatabaseLock.h"
#include "common/FileUtil.h"
#include "platform/File.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <vector>

namespace sd {

namespace {
// Handed out by reference, so the setter and programFolder() work on the same string; empty means
// no override.
QString& overrideFolder() {
    static QString folder;
    return folder;
}
// Three states: forced true, forced false, or empty, which leaves the decision to the probe.
std::optional<bool>& writableOverride() {
    static std::optional<bool> writable;
    return writable;
}

// The package lays the programs out as Debian does, <prefix>/bin beside <prefix>/share/servicedesk; a
// program folder holds share/servicedesk itself. A bin folder never holds the shop: root may write it.
bool installedUnderPrefix() {
    const QDir program(programFolder());
    return program.dirName() == QLatin1String("bin") &&
           !QFileInfo(program.filePath(QStringLiteral("share/servicedesk"))).isDir();
}

bool dataInUsersFolder() {
    if (installedUnderPrefix())
        return true;
    if (writableOverride())
        return !*writableOverride();
    return !platform::folderWritable(programFolder());
}

QString inData(const char* relative) {
    return QDir(dataFolder()).filePath(QString::fromLatin1(relative));
}
QString inShare(const char* relative) {
    const QString share = installedUnderPrefix() ? QStringLiteral("../share/servicedesk/")
                                                 : QStringLiteral("share/servicedesk/");
    return QDir::cleanPath(QDir(programFolder()).filePath(share + QString::fromLatin1(relative)));
}
} // namespace

QString programFolder() {
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    return QCoreApplication::applicationDirPath();
}

void setProgramFolderOverride(const QString& folder) {
    overrideFolder() = folder;
}

void setProgramFolderWritableOverride(std::optional<bool> writable) {
    writableOverride() = writable;
}

QString dataFolder() {
    if (!dataInUsersFolder())
        return programFolder();
    // Not AppDataLocation: its name follows each program's application name, and both programs
    // must meet in one folder.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("servicedesk"));
}

QString databasePath() {
    return inData("database/database.mdb");
}
QString settingsFilePath() {
    return inData("myini.ini");
}
QString backupFolder() {
    return inData("backup");
}
QString defaultBackgroundPath() {
    return inData("image/001.jpg");
}
QString helpFilePath() {
    if (installedUnderPrefix())
        return inShare("help.chm");
    return QDir(programFolder()).filePath(QStringLiteral("help.chm"));
}
QString userGuidePath() {
    return inShare("guide/index.html");
}
QString deliveredDatabasePath() {
    return inShare("database/database.mdb");
}
QString deliveredPicturePath() {
    return inShare("image/001.jpg");
}

bool makeDataFolder(QString* error) {
    const QString folder = dataFolder();
    if (dataInUsersFolder()) {
        // The user's own folder: other accounts of the computer see nothing of the shop in it.
        if (QDir().mkpath(QFileInfo(folder).absolutePath()) && platform::makePrivateFolder(folder))
            return true;
    } else if (QDir().mkpath(folder)) {
        return true;
    }
    if (error)
        *error = QStringLiteral("cannot create ") + folder;
    return false;
}

bool isNewDataFolder() {
    const QString lockName = QFileInfo(DatabaseLock::lockFilePath(databasePath())).fileName();
    bool readable = true;
    for (const QString& name : platform::folderEntries(QFileInfo(databasePath()).absolutePath(), &readable)) {
        if (name != lockName)
            return false;
    }
    if (!readable)
        return false;
    for (const QString& name : platform::folderEntries(backupFolder(), &readable)) {
        if (name.endsWith(QStringLiteral(".bak"), Qt::CaseInsensitive))
            return false;
    }
    return readable;
}

bool prepareDataFolder(QString* error) {
    const bool firstStart = isNewDataFolder();
    if (!firstStart && !databaseFileProblem(databasePath()).isEmpty())
        return true;
    // Also a program folder run by root, where no folder is read-only, gets the delivered files.
    const QString folder = dataFolder();
    if (!makeDataFolder(error))
        return false;
    for (const QString& sub :
         {QStringLiteral("database"), QStringLiteral("backup"), QStringLiteral("image")}) {
        if (!QDir().mkpath(QDir(folder).filePath(sub))) {
            if (error)
                *error = QStringLiteral("cannot create ") + QDir(folder).filePath(sub);
            return false;
        }
    }
    std::vector<std::pair<QString, QString>> copies = {{deliveredPicturePath(), defaultBackgroundPath()}};
    if (firstStart)
        copies.emplace_back(deliveredDatabasePath(), databasePath());
    for (const auto& [from, to] : copies) {
        if (QFileInfo::exists(to) || !QFileInfo::exists(from))
            continue;
        // Written read-only in the package; the shop's copy must be writable, the database by its
        // owner alone.
        if (!copyFileAtomically(from, to, error, {}, to == databasePath() ? kPrivateFileMode : 0644))
            return false;
    }
    return true;
}

} // namespace sd
