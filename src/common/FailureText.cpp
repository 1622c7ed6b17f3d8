/*
 * Matches a raw error text against an ordered table of fragments and gives back the Chinese
 * sentence of the first row that fits, or the text itself. The table is constant and nothing is
 * kept between calls, so the result depends on the argument alone. Logging is separate:
 * logFailure() writes the text it is given untranslated, so the original wording is still there to
 * look up.
 */
#include "common/FailureText.h"

#include "common/Logging.h"
#include "common/ProgramFolder.h"
#include "platform/File.h"

#include <QDir>

namespace sd {

namespace {
// Row order matters: a refused libpq connection holds both "connection to server" and "connection
// refused", so the specific row must stand above the general one. "permission denied for" stands
// above "permission denied" for the same reason.
struct Cause {
    // Compared case-sensitively with the lowered text, so a capital letter here would never match.
    const char* needle; // lower-case fragment of SQLite's or the OS's text
    const char* text;
};

// SQLite's own texts (sqlite3_errstr), libpq's and strerror texts; the first match wins.
constexpr Cause kCauses[] = {
    // libpq puts the server's refusal after "connection to server … failed:", so these come first.
    {"password authentication failed", "数据库服务器的用户名或密码不对"},
    {"no password supplied",
     "没有数据库服务器的密码（设置文件[数据库]中的“服务器密码=”，或本用户的 .pgpass）"},
    {"peer authentication failed",
     "数据库服务器只接受同名的系统用户（peer认证）：设置中的“用户=”与登录本机的用户不同，"
     "或请服务器管理员在 pg_hba.conf 中改用密码认证"},
    {"no pg_hba.conf entry",
     "数据库服务器不允许这台工作站以这个用户连接这个库（pg_hba.conf 中没有相应的行）"},
    {"database \"|\" does not exist", "数据库服务器上没有这个库（设置中的“库名=”不对，或库尚未建立）"},
    {"role \"|\" does not exist", "数据库服务器上没有这个用户（设置中的“用户=”不对）"},
    {"too many clients already", "数据库服务器的连接数已满：请关闭其他工作站上不用的程序后重试"},
    {"remaining connection slots are reserved",
     "数据库服务器的连接数已满：请关闭其他工作站上不用的程序后重试"},
    {"the database system is starting up", "数据库服务器正在启动，请稍后重试"},
    {"the database system is shutting down", "数据库服务器正在关闭"},
    {"permission denied for", "数据库服务器拒绝了这项操作：当前用户没有权限，请用数据库的所有者登录后再做"},
    {"must be owner of", "数据库服务器拒绝了这项操作：当前用户没有权限，请用数据库的所有者登录后再做"},
    {"could not translate host name", "找不到数据库服务器（主机名不对）"},
    {"timeout expired", "连接数据库服务器超时"},
    {"connection refused", "无法连接到数据库服务器（服务器没有启动，或主机、端口不对）"},
    {"no route to host", "无法连接到数据库服务器（网络不通：请检查网线和服务器是否开机）"},
    {"network is unreachable", "无法连接到数据库服务器（网络不通：请检查网线和服务器是否开机）"},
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
    // A text that begins in Chinese is the program's own message; the server's English ones may
    // name a Chinese table.
    const QString trimmed = rawError.trimmed();
    // Trimming serves only this test; the text goes back with its spaces. An empty text skips
    // front(), matches no row and comes back empty.
    if (!trimmed.isEmpty() && trimmed.front().unicode() >= 0x3000)
        return rawError;
    const QString lower = rawError.toLower();
    for (const Cause& c : kCauses) {
        // "A|B": both fragments, as in `database "x" does not exist`.
        const QLatin1String needle(c.needle);
        // `database "|" does not exist` splits into `database "` and `" does not exist`, so any
        // name may stand between them. Only the first bar splits.
        const qsizetype split = needle.indexOf(QLatin1Char('|'));
        // The two fragments may stand anywhere in the text; their order is not checked.
        const bool found =
            split < 0 ? lower.contains(needle)
                      : lower.contains(needle.left(split)) && lower.contains(needle.sliced(split + 1));
        if (found)
            return QString::fromUtf8(c.text);
    }
    return rawError;
}

QString failureLogPath() {
    return QDir(dataFolder()).filePath(QStringLiteral("servicedesk.log"));
}

void logFailure(const QString& context, const QString& rawError) {
    // noquote() keeps QDebug from putting the line in quotes and escaping those inside it.
    qCWarning(lcFailure).noquote() << context + QStringLiteral(": ") + rawError;
}

} // namespace sd
