/*
 * Triggers a list of the main window's actions one after another and checks the child window each
 * opens. The content must get at least the room it asks for, and where a size is listed the outer
 * size must match it exactly.
 */
#include "gui/app/TMAIN.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

using namespace sd;

class TestChildWindowSizes : public QObject {
    Q_OBJECT
private slots:
    void windowsOpenAtTheirDesignedSizeAndNeverBelowTheirContent() {
        sdtest::ProgramFolderFixture fx;
        TMAIN main;
        // Larger than the largest listed size, 1020 by 605, so the main window does not limit the
        // child windows.
        main.resize(1400, 1000);
        main.show();
        struct Window {
            QAction* action;
            QSize size; // outer size (维修项目设置's content needs 1 px over its 315); empty: whatever its
                        // content needs
        };
        const Window windows[] = {
            {main.N32, {1020, 604}}, {main.N33, {316, 598}},  {main.N41, {316, 604}}, {main.N38, {932, 603}},
            {main.N39, {934, 605}},  {main.N30, {1020, 605}}, {main.N34, {907, 605}}, {main.N5, {1018, 604}},
            {main.N40, {1020, 605}}, {main.N28, {}},          {main.N10, {}},         {main.N26, {}},
            {main.N7, {}},           {main.N2, {}},           {main.N11, {}},         {main.N6, {}},
            {main.NLog, {907, 605}},
        };
        for (const Window& w : windows) {
            // A disabled action ignores trigger().
            w.action->setEnabled(true);
            w.action->trigger();
            QMdiSubWindow* sub = main.mdiArea()->activeSubWindow();
            QVERIFY(sub);
            const QString caption = sub->windowTitle();
            QWidget* content = sub->widget();
            // The larger of the fixed minimum and the layout's hint, taken separately for width
            // and height.
            const QSize needed = content->minimumSize().expandedTo(content->minimumSizeHint());
            QVERIFY2(content->width() >= needed.width() && content->height() >= needed.height(),
                     qPrintable(caption));
            // The {} entries are invalid sizes, which count as empty.
            if (!w.size.isEmpty())
                QVERIFY2(sub->size() == w.size,
                         qPrintable(caption + QStringLiteral(" %1×%2").arg(sub->width()).arg(sub->height())));
            // Closed so that activeSubWindow() cannot return this window for the next action.
            sub->close();
        }
    }
};

SD_TEST_MAIN(TestChildWindowSizes)
#include "test_childwindowsizes.moc"
