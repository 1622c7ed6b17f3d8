#include "app/Startup.h"
#include "app/TMAIN.h"
#include "common/QtTranslation.h"
#include "data/DM1.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(sd::Dialogs::kApplicationTitle);
    // Dates, times and the standard dialogs speak the shop's language whatever the system's is.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    sd::installQtTranslations(&app);

    // A second copy ends at once, touching nothing.
    sd::RunLocks locks;
    if (!sd::takeRunLocks(locks))
        return 0;
    sd::removeCrashLeftovers();

    sd::TDM1 dataModule;
    sd::TMAIN mainWindow;
    if (!mainWindow.FormCreate())
        return 0;
    sd::createStartupDialogs();
    return app.exec();
}
