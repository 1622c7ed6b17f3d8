#pragma once

#include <QString>

namespace sd {

// The folder that holds the program file; every path of the shop is built from it.
// Tests point it elsewhere with setProgramFolderOverride().
QString programFolder();
void setProgramFolderOverride(const QString& folder);

QString databasePath();          // database/database.mdb
QString settingsFilePath();      // myini.ini
QString backupFolder();          // backup
QString defaultBackgroundPath(); // image/001.jpg
QString helpFilePath();          // help.chm

} // namespace sd
