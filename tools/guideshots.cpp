// Takes the user guide's screenshots from the real windows over a copy of the delivered database.
// Run through scripts/guide-screenshots.sh (under Xvfb). Usage: sd_guideshots ASSETS_DIR OUT_DIR

#include "common/ProgramFolder.h"
#include "compact/TForm1.h"
#include "core/data/DM1.h"
#include "core/security/CurrentOperator.h"
#include "gui/app/TMAIN.h"
#include "gui/security/Tloginform.h"
#include "widgets/ApplicationIcon.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

bool save(QWidget* w, const QString& path) {
    QTest::qWait(300);
    const bool ok = w->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QApplication::setWindowIcon(sd::applicationIcon());
    if (argc != 3) {
        std::fprintf(stderr, "usage: sd_guideshots ASSETS_DIR OUT_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir folder;
    sd::setProgramFolderOverride(folder.path());
    QDir(folder.path()).mkpath(QStringLiteral("database"));
    QDir(folder.path()).mkpath(QStringLiteral("backup"));
    QDir(folder.path()).mkpath(QStringLiteral("image"));
    const QDir assets(QString::fromLocal8Bit(argv[1]));
    if (!QFile::copy(assets.filePath(QStringLiteral("database/database.mdb")), sd::databasePath()) ||
        !QFile::copy(assets.filePath(QStringLiteral("image/001.jpg")), sd::defaultBackgroundPath()))
        return 1;
    QFile(sd::databasePath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    sd::TDM1 dm;
    sd::DM1 = &dm;
    if (!dm.connectDatabase())
        return 1;
    bool ok = true;
    sd::TMAIN main;
    main.resize(1280, 800);
    {
        sd::Tloginform login;
        main.connectLogin(&login);
        login.show();
        ok &= save(&login, out.filePath(QStringLiteral("login.png")));
        login.accept();
    }
    sd::CurrentOperator() = {QStringLiteral("0001"), QString()};
    main.show();
    ok &= save(&main, out.filePath(QStringLiteral("main.png")));
    const std::pair<QAction*, const char*> windows[] = {
        {main.N32, "customers"}, {main.N10, "sale"},     {main.N26, "repair"},
        {main.N28, "arrears"},   {main.N40, "summary"},  {main.N30, "history"},
        {main.N34, "payments"},  {main.N2, "operators"}, {main.NLog, "auditlog"},
    };
    for (const auto& [action, name] : windows) {
        action->setEnabled(true);
        action->trigger();
        ok &= save(&main, out.filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
        if (QMdiSubWindow* sub = main.mdiArea()->activeSubWindow())
            sub->close();
    }
    main.hide();
    sd::TForm1 compact;
    compact.show();
    ok &= save(&compact, out.filePath(QStringLiteral("compact.png")));
    sd::DM1 = nullptr;
    return ok ? 0 : 1;
}
