#pragma once

// Fixtures of the tests that need no window: they link the data library and Qt Core alone.

#include "core/data/DM1.h"

#include <QLibrary>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

// The Windows test programs run under wine and cannot start the Linux programs (pdftotext, unzip,
// LibreOffice) that read back what they wrote; the same test run on Linux does.
#define SD_SKIP_WITHOUT_LINUX_TOOL(tool)                                                                     \
    do {                                                                                                     \
        if (sdtest::runsOnWindows())                                                                         \
            QSKIP(tool " is a Linux program out of reach here: the Linux run of this test covers it");       \
    } while (false)

namespace sdtest {

// Whether `shown` names the cause the test expects of a file read in a child process (`expected`
// whole, or contained in it). Under AddressSanitizer the sanitizer may see the crafted file's bad read
// before the fault and end the child with its own exit code: that refusal counts as the crash.
inline bool namesChildCause(const QString& shown, const QString& expected) {
    if (shown.contains(expected))
        return true;
#if defined(__SANITIZE_ADDRESS__)
    return expected.startsWith(QStringLiteral("读取文件的进程异常终止")) &&
           shown.contains(QStringLiteral("读取时发现文件无法使用"));
#else
    return false;
#endif
}

// For the few checks of what only one system has; the program itself asks src/platform.
inline bool runsOnWindows() {
    return QSysInfo::productType() == QLatin1String("windows");
}
// Wine gives itself away by an export of its ntdll that Windows has not.
inline bool runsUnderWine() {
    return runsOnWindows() && QLibrary::resolve(QStringLiteral("ntdll"), "wine_get_version") != nullptr;
}

// The backend the store and report tests run on: SD_TEST_BACKEND=postgresql runs them on a
// database of the throwaway cluster at SD_TEST_PGHOST (socket folder, or 127.0.0.1) / SD_TEST_PGPORT
// (scripts/pg-cluster.sh); without the cluster the process ends with kSkipExitCode.
bool serverBackend();
inline constexpr int kSkipExitCode = 77;

// A temporary program folder with a fresh delivered database (default key) and no settings
// file, and the data module connected to it. One per test case.
// On the server backend the database is an empty one on the server, set up at the first connect,
// and the settings file names it.
class ProgramFolderFixture {
public:
    explicit ProgramFolderFixture(bool connect = true);
    ~ProgramFolderFixture();

    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const;
    sd::Database& db() { return m_dm->ADOConnection1; }
    sd::TDM1* dm() { return m_dm.get(); }

    // Runs a statement on the connection and fails the test on error.
    void exec(const QString& sql, const QVariantList& params = {});
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // From now on the database refuses every `operation` ("insert", "update", "delete") on `table`
    // where `condition` (on `new.` / `old.`, empty for always) holds, with `message` as its error.
    void refuse(const QString& table, const QString& operation, const QString& message,
                const QString& condition = {});
    // Drops what refuse() set up.
    void stopRefusing(const QString& table);
    // Rows of a select as lists of values.
    QList<QVariantList> rows(const QString& sql, const QVariantList& params = {});

    // Runs at the start of every fixture, before the database is made: the window tests' support
    // puts message boxes in test mode there.
    static std::function<void()>& onEachFolder();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<sd::TDM1> m_dm;
};

// A full disk for this process while it lives: no file can grow past `bytes` (RLIMIT_FSIZE; the
// write crossing it is cut short, the next fails with EFBIG, SIGXFSZ is ignored).
class DiskFull {
public:
    explicit DiskFull(qint64 bytes);
    ~DiskFull();
    DiskFull(const DiskFull&) = delete;
    DiskFull& operator=(const DiskFull&) = delete;

private:
    unsigned long long m_soft = 0;
};

// An address space used up for this process while it lives: it may map only half a thread's
// default stack more than it maps now, and a new thread of the default size gets a stack twice as
// large, which no stack the C library keeps for reuse fits. So no thread of that size can start.
class AddressSpaceLimit {
public:
    AddressSpaceLimit();
    ~AddressSpaceLimit();
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

private:
    unsigned long long m_soft = 0;
    size_t m_stack = 0;
};

// Guards a test that hands a FIFO to the program: should the program block reading it, a writer
// opens the FIFO after some seconds so that the read ends, and `fired()` says so.
class FifoWatchdog {
public:
    explicit FifoWatchdog(const QString& fifo);
    ~FifoWatchdog();
    bool fired();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// What `program` printed on its standard output, run to its end: a Linux tool reading back a file the
// program wrote (pdftotext, pdfinfo). A failure is warned about, with what it said.
QString programOutput(const QString& program, const QStringList& args);

// Records the texts of the busy notices the data module shows for long work (instead of showing them).
void recordLongWork(sd::TDM1* dm, QStringList* texts);

} // namespace sdtest
