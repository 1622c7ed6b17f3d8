#include "common/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace sd {

namespace {
QString& overrideFolder() {
    static QString folder;
    return folder;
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

QString databasePath() {
    return QDir(programFolder()).filePath(QStringLiteral("database/database.mdb"));
}
QString settingsFilePath() {
    return QDir(programFolder()).filePath(QStringLiteral("myini.ini"));
}
QString backupFolder() {
    return QDir(programFolder()).filePath(QStringLiteral("backup"));
}
QString defaultBackgroundPath() {
    return QDir(programFolder()).filePath(QStringLiteral("image/001.jpg"));
}
QString helpFilePath() {
    return QDir(programFolder()).filePath(QStringLiteral("help.chm"));
}

} // namespace sd
