/*
 * Looks up a job by name in one process-wide table, hands it to the platform code that runs it in
 * a child process, and puts the child's verdict into words for the user. The parent's run and the
 * restarted child's entry both go through findJob(), so a job has to be registered before either
 * is reached. The mutex guards the table alone and is not held while a job runs.
 */
#include "common/IsolatedChild.h"

#include "common/Progress.h"

#include <QHash>

#include <mutex>

namespace sd {

namespace {
struct Registry {
    std::mutex mutex;
    QHash<QString, ChildJob> jobs;
};
Registry& registry() {
    // Built on first use, so a registration made during another file's static initialisation finds
    // the table ready.
    static Registry r;
    return r;
}

ChildJob findJob(const QString& name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // A copy, so the lock is gone before the job runs; an unknown name gives a default-built job,
    // which runChildJob() tests for.
    return r.jobs.value(name);
}

// Enough of the child's stderr for its first complaint; a message box is no log.
constexpr qsizetype kShownErrorOutputChars = 300;

} // namespace

void registerChildJob(const QString& name, ChildJob job) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.jobs.insert(name, std::move(job));
}

QString ChildResult::cause() const {
    switch (outcome) {
    case ChildOutcome::Finished:
        return QString();
    case ChildOutcome::Failed:
        // A job says why on its output; what the child wrote on stderr is then all there is.
        if (!errorOutput.isEmpty())
            return QStringLiteral("读取时发现文件无法使用（代码%1：%2）")
                .arg(exitCode)
                .arg(errorOutput.simplified().left(kShownErrorOutputChars));
        return QStringLiteral("读取时发现文件无法使用（代码%1）").arg(exitCode);
    case ChildOutcome::Crashed:
        return QStringLiteral("读取文件的进程异常终止（信号%1）：文件已损坏，或读取所需的内存超过了限制")
            .arg(signal);
    case ChildOutcome::MemoryLimit:
        return QStringLiteral("读取文件所需的内存超过了限制：文件已损坏");
    case ChildOutcome::TimedOut:
        return QStringLiteral("读取文件超过了允许的时间：文件可能已损坏");
    case ChildOutcome::Idle:
        return QStringLiteral("读取文件的进程长时间没有响应：文件可能已损坏");
    case ChildOutcome::OutputLimit:
        return QStringLiteral("读出的数据远大于文件本身：文件已损坏");
    case ChildOutcome::Stopped:
        return QStringLiteral("读取已中止");
    case ChildOutcome::NotStarted:
        return QStringLiteral("无法启动读取文件的进程：") + systemError;
    }
    return QString();
}

ChildResult runChildJob(const QString& name, const QStringList& args,
                        const std::function<bool(const char* data, qsizetype size)>& consume,
                        const ChildLimits& limits) {
    const ChildJob job = findJob(name);
    if (!job) {
        ChildResult result;
        result.systemError = QStringLiteral("no job ") + name;
        return result;
    }
    // The first hook ticks the pump while the parent waits; the second makes a forked child drop
    // the pump it inherited.
    return platform::runChildProcess(name, job, args, consume, limits,
                                     {[] { ProgressPump::tick(); }, [] { ProgressPump::forgetInChild(); }});
}

void runChildJobIfAsked(int argc, char** argv) {
    const QString name = platform::requestedChildJob(argc, argv);
    if (name.isEmpty())
        return;
    platform::serveChildJob(findJob(name));
}

} // namespace sd
