#include "common/Logging.h"

#include "common/FailureText.h"
#include "common/FileUtil.h"

#include <QDateTime>
#include <QFile>

#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcDb, "sd.db", QtWarningMsg)
Q_LOGGING_CATEGORY(lcServer, "sd.server", QtWarningMsg)
Q_LOGGING_CATEGORY(lcExport, "sd.export", QtWarningMsg)
Q_LOGGING_CATEGORY(lcMaintenance, "sd.maintenance", QtWarningMsg)
Q_LOGGING_CATEGORY(lcStartup, "sd.startup", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFailure, "sd.failure", QtWarningMsg)

namespace sd {

namespace {

QtMessageHandler previousHandler = nullptr;
std::mutex logMutex; // the threads of one program rotate and write one after the other

int openLog(const QByteArray& path) {
    return ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, kPrivateFileMode);
}

const char* levelName(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "";
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const char* category = context.category ? context.category : "";
    if (std::strncmp(category, "sd.", 3) != 0) {
        if (previousHandler)
            previousHandler(type, context, message);
        return;
    }
    // A failure's line is its context and raw cause alone, as it always was; the others say
    // where they come from.
    if (std::strcmp(category, lcFailure().categoryName()) == 0)
        appendLogLine(message);
    else
        appendLogLine(QStringLiteral("%1 %2: %3")
                          .arg(QLatin1String(category), QLatin1String(levelName(type)), message));
}

} // namespace

void installLogHandler() {
    const QtMessageHandler previous = qInstallMessageHandler(handleMessage);
    if (previous != handleMessage)
        previousHandler = previous;
}

void appendLogLine(const QString& text) {
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                         QLatin1Char(' ') + text + QLatin1Char('\n');
    const QByteArray bytes = line.toUtf8();
    const QByteArray path = QFile::encodeName(failureLogPath());
    const std::lock_guard<std::mutex> lock(logMutex);
    // The log names the shop's files and data: its owner's alone, also a log of an earlier version.
    int fd = openLog(path);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
            ::fchmod(fd, st.st_mode & 07700);
        // Moved aside once, so the log keeps between one and two caps of the latest lines. The
        // name is looked at again first: another program may have moved this very file already.
        struct stat named {};
        if (st.st_size > 0 && st.st_size + bytes.size() > kLogCapBytes &&
            ::stat(path.constData(), &named) == 0 && named.st_ino == st.st_ino && named.st_dev == st.st_dev &&
            ::rename(path.constData(), QByteArray(path + ".1").constData()) == 0) {
            ::close(fd);
            fd = openLog(path);
            if (fd < 0)
                return;
        }
    }
    // One write, so that lines of two programs never interleave; a short one is not retried.
    [[maybe_unused]] const ssize_t written =
        ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
    ::close(fd);
}

} // namespace sd
