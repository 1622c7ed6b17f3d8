/*
 * Finds the reason a database file cannot be opened by asking the operating system in steps: the
 * path's status, the file type, then a trial open for reading that is closed at once. The first
 * step that fails decides the message, and an empty string means that all of them passed. Only the
 * message for a missing file looks into the backup folder.
 */
#include "common/DatabaseFileCheck.h"

#include "common/FailureText.h"
#include "common/ProgramFolder.h"
#include "platform/File.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace sd {

namespace {
QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// `what` comes without end punctuation, because the colon, the path and the full stop are added
// here.
QString missing(const QString& path, const QString& what) {
    QString text = what + QStringLiteral("：") + native(path) + QStringLiteral("。");
    const QString backup = newestBackupFile();
    if (!backup.isEmpty())
        text += QStringLiteral("最新的备份是%1（%2），要恢复它，请把它复制为%3后再启动本程序。")
                    .arg(native(backup),
                         QFileInfo(backup).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                         native(path));
    return text;
}

QString systemText(int error) {
    return failureCause(platform::errorText(error));
}
} // namespace

QString newestBackupFile() {
    // QDir::Time puts the latest modified file first, so the first entry is the newest.
    const QFileInfoList backups =
        QDir(backupFolder()).entryInfoList({QStringLiteral("*.bak")}, QDir::Files | QDir::Hidden, QDir::Time);
    return backups.isEmpty() ? QString() : backups.first().absoluteFilePath();
}

QString databaseFileProblem(const QString& path) {
    platform::FileStatus st;
    if (!platform::pathStatus(path, &st)) {
        // Kept at once, because the second status call below can overwrite errno.
        const int error = errno;
        platform::FileStatus link;
        switch (error) {
        case ENOENT:
        case ENOTDIR:
            // A link whose target is gone also fails with ENOENT when it is followed. The second
            // look takes the status of the link itself, to tell the two cases apart.
            if (platform::pathStatus(path, &link, false) && link.symlink)
                return missing(path, QStringLiteral("数据库文件不存在（符号链接指向的文件不存在）"));
            return missing(path, QStringLiteral("数据库文件不存在"));
        case ELOOP:
            return QStringLiteral("数据库文件的路径中有循环的符号链接：") + native(path);
        case EACCES:
            return QStringLiteral("没有访问数据库文件所在文件夹的权限：") + native(path);
        default:
            return QStringLiteral("无法读取数据库文件（%1）：").arg(systemText(error)) + native(path);
        }
    }
    // A folder ends here, before anything is opened.
    if (!st.regular)
        return QStringLiteral("数据库文件不是普通文件：") + native(path);
    // O_NONBLOCK: checking must not hang on a file that is not one.
    const int fd = platform::openFile(path, platform::OpenRead | platform::OpenNonBlocking);
    if (fd < 0) {
        const int error = errno;
        if (error == EACCES)
            return QStringLiteral("没有读取数据库文件的权限：") + native(path);
        return QStringLiteral("无法读取数据库文件（%1）：").arg(systemText(error)) + native(path);
    }
    platform::closeFile(fd);
    return {};
}

} // namespace sd
