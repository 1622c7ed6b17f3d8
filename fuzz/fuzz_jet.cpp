// The conversion of a Jet 4.0 file end to end: the input (cut to whole pages, as a damaged file
// of any other length is refused before it is read) is written to a file and converted. libmdb
// reads it in a forked child, whose crash is the file's refusal; what is checked here is the
// parent: its reading of the child's stream, the values it converts and writes, and the contract
// that a refused file leaves nothing behind.
#include "core/data/LegacyImport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sanitizer/common_interface_defs.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <pthread.h>

using namespace sd;

namespace {

void require(bool holds) {
    if (!holds)
        std::abort();
}

// The fixture's database password (tests/fixtures/jet4/README.md).
const QString kPassword = QStringLiteral("qmzorbvexkdu7pw");
constexpr std::size_t kPage = 4096;

// The reader's child dies of a damaged file as it would in the program, by its signal, and not
// through libFuzzer's handlers, which would report the refusal as this harness's crash.
void plainDeathInChild() {
    for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE})
        std::signal(sig, SIG_DFL);
    __sanitizer_set_death_callback(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pthread_atfork(nullptr, nullptr, plainDeathInChild);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    const QString jet = dir.filePath(QStringLiteral("old.mdb"));
    const QString target = dir.filePath(QStringLiteral("database.mdb"));
    const std::size_t pages = size >= 3 * kPage ? size - size % kPage : size;
    {
        QFile f(jet);
        require(f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                f.write(reinterpret_cast<const char*>(data), qint64(pages)) == qint64(pages));
    }
    QString error;
    LegacyFailure failure = LegacyFailure::None;
    const bool converted = convertLegacyDatabase(jet, target, kPassword, &error, &failure);
    require(converted == (failure == LegacyFailure::None));
    require(converted == error.isEmpty());
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    if (converted)
        require(left == (QStringList{QStringLiteral("database.mdb"), QStringLiteral("old.mdb")}));
    else
        require(left == QStringList{QStringLiteral("old.mdb")});
    QFile::remove(target);
    return 0;
}
