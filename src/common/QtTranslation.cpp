/*
 * Loads Qt's Chinese base catalogue and installs it; the application, as parent, owns the
 * translator.
 */
#include "common/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace sd {

bool installQtTranslations(QCoreApplication* app) {
    auto* translator = new QTranslator(app);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Nothing was installed, so it need not wait for the application's end.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace sd
