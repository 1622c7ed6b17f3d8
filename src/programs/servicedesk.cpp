#include "common/IsolatedChild.h"
#include "common/Logging.h"
#include "common/ProgramFolder.h"
#include "common/QtTranslation.h"
#include "core/data/DM1.h"
#include "gui/app/Startup.h"
#include "gui/app/TMAIN.h"
#include "gui/ui/Dialogs.h"
#include "widgets/ApplicationIcon.h"
#include "widgets/QtThreads.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char* argv[]) {
    // Started again as the child that reads a file for the program: nothing else of it runs.
    sd::runChildJobIfAsked(argc, argv);
    sd::installLogHandler();
    QApplication app(argc, argv);
    QApplication::setApplicationName(sd::Dialogs::kApplicationTitle);
    // Not one thread to be had: no window can be shown (startQtThreads() wrote why to the log).
    if (!sd::startQtThreads())
        return 0;
    // Dates, times and the standard dialogs speak the shop's language whatever the system's is.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    sd::installQtTranslations(&app);
    QApplication::setWindowIcon(sd::applicationIcon());

    // A second copy ends at once, touching nothing.
    sd::RunLocks locks;
    if (!sd::takeRunLocks(locks))
        return 0;

    // An installed program keeps the shop's data in the user's data folder; the first start
    // fills it with the delivered database and picture. Only under the locks, so two first starts
    // never both copy. A missing database is left missing: the connection below says so.
    QString error;
    if (!sd::prepareDataFolder(&error)) {
        sd::Dialogs::failure(nullptr, QStringLiteral("无法连接到指定的数据库！请重试！"),
                             QStringLiteral("错误"), error);
        return 0;
    }
    sd::removeCrashLeftovers();
    sd::protectDatabaseFile();

    sd::TDM1 dataModule;
    sd::TMAIN mainWindow;
    if (!mainWindow.FormCreate())
        return 0;
    sd::createStartupDialogs();
    return app.exec();
}
