#include "common/FailureText.h"

#include "common/Logging.h"
#include "common/ProgramFolder.h"
#include "platform/File.h"

#include <QDir>

namespace sd {

namespace {
struct Cause {
    const char* needle; // lower-case fragment of SQLite's or the OS's text
    const char* text;
};

// SQLite's own texts (sqlite3_errstr), libpq's and strerror texts; the first match wins.
constexpr Cause kCauses[] = {
    {"password authentication failed", "数据库服务器的用户名或密码不对"},
    {"no password supplied", "没有数据库服务器的密码"},
    {"could not translate host name", "找不到数据库服务器（主机名不对）"},
    {"timeout expired", "连接数据库服务器超时"},
    {"connection to server", "无法连接到数据库服务器"},
    {"could not connect to server", "无法连接到数据库服务器"},
    {"server closed the connection", "与数据库服务器的连接已断开"},
    {"no connection to the server", "与数据库服务器的连接已断开"},
    {"database or disk is full", "磁盘空间已满"},
    {"no space left on device", "磁盘空间已满"},
    {"file too large", "磁盘空间已满或文件超过了允许的大小"},
    {"disk quota exceeded", "磁盘空间配额已用完"},
    {"readonly database", "数据库文件或所在文件夹是只读的"},
    {"read-only file system", "文件夹所在的磁盘是只读的"},
    {"permission denied", "没有访问该文件或文件夹的权限"},
    {"access permission denied", "没有访问该文件或文件夹的权限"},
    {"file is not a database", "数据库文件已损坏或数据库密码不对"},
    {"file is encrypted or is not a database", "数据库文件已损坏或数据库密码不对"},
    {"malformed", "数据库文件已损坏"},
    {"integrity", "数据库文件已损坏"},
    {"no such column", "数据库结构不正确（缺少字段）"},
    {"no such table", "数据库结构不正确（缺少数据表）"},
    {"database is locked", "数据库正被其他程序使用"},
    {"unable to open database", "无法打开数据库文件"},
    {"no such file or directory", "文件或文件夹不存在"},
    {"disk i/o error", "读写磁盘出错"},
    {"input/output error", "读写磁盘出错"},
};
} // namespace

QString failureCause(const QString& rawError) {
    // A text that is Chinese already is the program's own message.
    for (QChar c : rawError)
        if (c.unicode() >= 0x3000)
            return rawError;
    const QString lower = rawError.toLower();
    for (const Cause& c : kCauses)
        if (lower.contains(QLatin1String(c.needle)))
            return QString::fromUtf8(c.text);
    return rawError;
}

QString failureLogPath() {
    return QDir(dataFolder()).filePath(QStringLiteral("servicedesk.log"));
}

void logFailure(const QString& context, const QString& rawError) {
    qCWarning(lcFailure).noquote() << context + QStringLiteral(": ") + rawError;
}

} // namespace sd
