#include "gui/app/Startup.h"

#include "common/DatabaseFileCheck.h"
#include "common/FailureText.h"
#include "common/FileUtil.h"
#include "common/ProgramFolder.h"
#include "db/Compaction.h"
#include "gui/app/TMAIN.h"
#include "gui/app/Tguanyu.h"
#include "gui/masterdata/Txinzengkehu.h"
#include "gui/masterdata/Txiugaikehu.h"
#include "gui/security/Txiugaicaozuoyuan.h"
#include "gui/transactions/Txiugaidinggoujilu.h"
#include "gui/transactions/Txiugaiweixiujilu.h"
#include "gui/ui/Dialogs.h"
#include "platform/File.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace sd {

void createStartupDialogs() {
    // Order matters: edit operator, about box, sales record editor, repair record editor,
    // edit customer, add customer.
    new Txiugaicaozuoyuan(MAIN);
    new Tguanyu(MAIN);
    new Txiugaidinggoujilu(MAIN);
    new Txiugaiweixiujilu(MAIN);
    new Txiugaikehu(MAIN);
    new Txinzengkehu(MAIN);
}

bool takeRunLocks(RunLocks& locks) {
    if (!locks.instance.acquire())
        return false;
    // The lock file lives beside the database; a user's data folder may not exist yet. Beside a
    // shop's database that went missing nothing is made: the connection says why, and the program ends.
    makeDataFolder();
    if (isNewDataFolder())
        QDir().mkpath(QFileInfo(databasePath()).absolutePath());
    else if (!databaseFileProblem(databasePath()).isEmpty())
        return true;
    QString error;
    if (locks.database.acquire(&error) == DatabaseLock::Result::InUse) {
        Dialogs::failure(nullptr, QStringLiteral("无法连接到指定的数据库！请重试！"), QStringLiteral("错误"),
                         error);
        return false;
    }
    return true;
}

void removeCrashLeftovers() {
    const QFileInfo database(databasePath());
    removeStaleTempFiles(database.absolutePath(), database.fileName());
    removeStaleTempFiles(backupFolder(), QStringLiteral("*.bak"));
    removeStaleTempFiles(dataFolder(), QFileInfo(settingsFilePath()).fileName());
    removeDeadCompactionFiles();
}

void protectDatabaseFile() {
    const QString path = databasePath();
    platform::FileStatus st;
    if (!platform::pathStatus(path, &st) || !st.regular || !st.ownedByUser || (st.mode & 077) == 0)
        return;
    const int mode = st.mode;
    const int tightened = mode & 07700;
    const QString change = QStringLiteral("%1: %2 -> %3")
                               .arg(QDir::toNativeSeparators(path))
                               .arg(mode, 4, 8, QLatin1Char('0'))
                               .arg(tightened, 4, 8, QLatin1Char('0'));
    if (platform::setPathMode(path, tightened))
        logFailure(QStringLiteral("数据库文件改为只有本用户可以读写"), change);
    else
        logFailure(QStringLiteral("无法将数据库文件改为只有本用户可以读写"),
                   change + QStringLiteral(": ") + platform::errorText(errno));
}

} // namespace sd
