/*
 * Starts the compaction tool: useQtEventLoop runs before QApplication is built, translations and
 * icon are set before the window, and exec supplies the exit code.
 */
#include "common/ApplicationIcon.h"
#include "common/EventLoop.h"
#include "common/QtTranslation.h"
#include "compact/TForm1.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    sd::useQtEventLoop();
    QApplication app(argc, argv);
    QApplication::setApplicationName(sd::TForm1::kTitle);
    sd::installQtTranslations(&app);
    QApplication::setWindowIcon(sd::applicationIcon());
    sd::TForm1 Form1;
    Form1.show();
    return app.exec();
}
