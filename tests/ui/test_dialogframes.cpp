/*
 * Shows the program's blocking windows one after another and checks the title bar buttons their
 * window flags ask for and that their size is fixed, then checks that a minimised lock window
 * restores itself while an ordinary window stays minimised. The two tests share no state: each
 * sets up its own program folder fixture before it creates a window.
 */
#include "gui/app/Tguanyu.h"
#include "gui/masterdata/Txinzengkehu.h"
#include "gui/masterdata/Txiugaikehu.h"
#include "gui/reports/PrintSettingsDialog.h"
#include "gui/security/Tguaqi.h"
#include "gui/security/Tloginform.h"
#include "gui/security/Txiugaicaozuoyuan.h"
#include "gui/transactions/Txiugaidinggoujilu.h"
#include "gui/transactions/Txiugaiweixiujilu.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "widgets/BusyDialog.h"

#include <QPrinter>
#include <QProgressDialog>
#include <memory>

using namespace sd;

class TestDialogFrames : public QObject {
    Q_OBJECT
private slots:
    void blockingWindowsOfferNoMinimiseOrMaximise() {
        sdtest::ProgramFolderFixture fx;
        // Declared before the list, so it is destroyed after the windows and the pointer given to
        // PrintSettingsDialog stays valid for that dialog's whole life.
        QPrinter printer;
        std::vector<std::unique_ptr<QWidget>> windows;
        windows.emplace_back(std::make_unique<Tloginform>());
        windows.emplace_back(std::make_unique<Tguaqi>());
        windows.emplace_back(std::make_unique<Txinzengkehu>());
        windows.emplace_back(std::make_unique<Txiugaikehu>());
        windows.emplace_back(std::make_unique<Txiugaidinggoujilu>());
        windows.emplace_back(std::make_unique<Txiugaiweixiujilu>());
        windows.emplace_back(std::make_unique<Txiugaicaozuoyuan>());
        windows.emplace_back(std::make_unique<Tguanyu>());
        windows.emplace_back(
            std::make_unique<PrintSettingsDialog>(PrintDBGridEh::Settings{}, &printer, nullptr));
        for (const auto& w : windows) {
            // The class name comes with its namespace, as in "sd::Tguaqi"; it labels a failure and
            // also picks the exception in the close button check below.
            const QString name = QString::fromLatin1(w->metaObject()->className());
            w->show();
            QVERIFY2(QTest::qWaitForWindowExposed(w.get()), qPrintable(name));
            const Qt::WindowFlags flags = w->windowFlags();
            // Without CustomizeWindowHint the window system would add its default buttons.
            QVERIFY2(flags.testFlag(Qt::CustomizeWindowHint), qPrintable(name));
            QVERIFY2(!flags.testFlag(Qt::WindowMinimizeButtonHint), qPrintable(name));
            QVERIFY2(!flags.testFlag(Qt::WindowMaximizeButtonHint), qPrintable(name));
            // A window manager offers maximising any window that can be resized.
            QVERIFY2(w->minimumSize() == w->maximumSize(), qPrintable(name));
            // The expected value depends on the window: for sd::Tguaqi the comparison is false, so
            // a close button fails the test; for the other eight it is true, so a missing one
            // does.
            QCOMPARE(flags.testFlag(Qt::WindowCloseButtonHint), name != QLatin1String("sd::Tguaqi"));
            w->hide();
        }
        BusyDialog busy(nullptr, QStringLiteral("正在备份"));
        QVERIFY(!busy.dialog()->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!busy.dialog()->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    }

    void aMinimisedLockScreenComesStraightBack() {
        sdtest::ProgramFolderFixture fx;
        QWidget main;
        main.show();
        Tguaqi lock;
        lock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lock));
        // What a window manager's minimise does to the window.
        lock.setWindowState(lock.windowState() | Qt::WindowMinimized);
        // Polls while events run, since the window may be restored only in a later pass of the
        // event loop.
        QTRY_VERIFY(!lock.windowState().testFlag(Qt::WindowMinimized));
        // A hidden window can also lack the minimised state, so visibility is checked separately.
        QVERIFY(lock.isVisible());

        // Other windows may be minimised as ever.
        main.setWindowState(Qt::WindowMinimized);
        // Leaves time for an unwanted restore to happen; checked at once, the state could still
        // read minimised.
        QTest::qWait(50);
        QVERIFY(main.windowState().testFlag(Qt::WindowMinimized));
    }
};

SD_TEST_MAIN(TestDialogFrames)
#include "test_dialogframes.moc"
