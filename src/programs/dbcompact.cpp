#include "common/IsolatedChild.h"
#include "common/Logging.h"
#include "common/QtTranslation.h"
#include "compact/TForm1.h"
#include "widgets/ApplicationIcon.h"
#include "widgets/QtThreads.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // Started again as the child that reads a file for the program: nothing else of it runs.
    sd::runChildJobIfAsked(argc, argv);
    sd::installLogHandler();
    QApplication app(argc, argv);
    QApplication::setApplicationName(sd::TForm1::kTitle);
    sd::installQtTranslations(&app);
    QApplication::setWindowIcon(sd::applicationIcon());
    // Not one thread to be had: no window can be shown (startQtThreads() wrote why to the log).
    if (!sd::startQtThreads())
        return 0;
    sd::TForm1 Form1;
    Form1.show();
    return app.exec();
}
