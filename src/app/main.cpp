#include "app/Startup.h"
#include "app/TMAIN.h"
#include "common/SingleInstance.h"
#include "data/DM1.h"
#include "ui/Dialogs.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(sd::Dialogs::kApplicationTitle);
    QApplication::setQuitOnLastWindowClosed(false);

    sd::SingleInstance instance(sd::kSingleInstanceName);
    if (!instance.acquire())
        return 0;

    sd::TDM1 dataModule;
    sd::TMAIN mainWindow;
    if (!mainWindow.FormCreate())
        return 0;
    sd::createStartupDialogs();
    QObject::connect(&mainWindow, &QObject::destroyed, &app, &QApplication::quit);
    mainWindow.setAttribute(Qt::WA_DeleteOnClose, false);
    QObject::connect(qApp, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    QApplication::setQuitOnLastWindowClosed(true);
    return app.exec();
}
