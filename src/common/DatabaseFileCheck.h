#pragma once

#include <QString>

namespace sd {

// Why the database file at `path` cannot be opened, in Chinese, checked before SQLite tries: it is
// missing ("数据库文件不存在", with the newest backup of the backup folder and how to bring it back
// when there is one), a symbolic link to nothing or in a loop, not a file, or unreadable. Empty
// when the file is there and can be read. Never creates or changes anything.
QString databaseFileProblem(const QString& path);

// The newest .bak of the backup folder by modification time; empty when there is none.
QString newestBackupFile();

} // namespace sd
