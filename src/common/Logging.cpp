#include "common/Logging.h"

#include "common/FailureText.h"
#include "common/FileUtil.h"
#include "platform/File.h"

#include <QDateTime>
#include <QFile>

#include <cstring>
#include <mutex>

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

int openLog(const QString& path) {
    return platform::openFile(path, platform::OpenWrite | platform::OpenAppend | platform::OpenCreate,
                              kPrivateFileMode);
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
    const QString path = failureLogPath();
    const std::lock_guard<std::mutex> lock(logMutex);
    // The log names the shop's files and data: its owner's alone, also a log of an earlier version.
    int fd = openLog(path);
    if (fd < 0)
        return;
    platform::FileStatus st;
    if (platform::fileStatus(fd, &st) && st.regular) {
        platform::restrictToOwner(fd);
        // Moved aside once, so the log keeps between one and two caps of the latest lines. The
        // name is looked at again first: another program may have moved this very file already.
        if (st.size > 0 && st.size + bytes.size() > kLogCapBytes) {
            const QString identity = platform::fileIdentity(fd);
            platform::closeFile(fd);
            const int named = platform::openFile(path, platform::OpenRead);
            const bool same = named >= 0 && platform::fileIdentity(named) == identity;
            if (named >= 0)
                platform::closeFile(named);
            if (same)
                platform::replaceFile(path, path + QStringLiteral(".1"));
            fd = openLog(path);
            if (fd < 0)
                return;
        }
    }
    // One write, so that lines of two programs never interleave; a short one is not retried.
    [[maybe_unused]] const qint64 written = platform::writeFile(fd, bytes.constData(), bytes.size());
    platform::closeFile(fd);
}

} // namespace sd
