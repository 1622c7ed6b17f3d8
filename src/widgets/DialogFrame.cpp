/*
 * Rebuilds a window's flags so that its title bar has just the buttons asked for, then attaches an
 * event filter that undoes minimising. The filter is a child of the window and lives as long as it
 * does. A repeated call finds it by object name and adds no second one.
 */
#include "widgets/DialogFrame.h"

#include <QEvent>
#include <QWidget>

namespace sd {

namespace {

class StayUnminimised : public QObject {
public:
    explicit StayUnminimised(QWidget* window) : QObject(window) {
        setObjectName(QStringLiteral("StayUnminimised"));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = static_cast<QWidget*>(watched);
        if (watched == parent() && event->type() == QEvent::WindowStateChange &&
            window->windowState().testFlag(Qt::WindowMinimized)) {
            // After the change has run its course: undone inside it, the window system keeps the last word.
            QMetaObject::invokeMethod(
                window,
                [window] {
                    // The window may have been restored while this call was queued. With the
                    // window as its context, the call is dropped if the window is destroyed first.
                    if (!window->windowState().testFlag(Qt::WindowMinimized))
                        return;
                    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
                    window->raise();
                    window->activateWindow();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

void setDialogFrame(QWidget* window, TitleButtons buttons, Qt::WindowType type) {
    // Built from nothing, so earlier flags are lost except the fixed-size hint.
    Qt::WindowFlags flags = type | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            (window->windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    if (buttons != TitleButtons::None)
        flags |= Qt::WindowCloseButtonHint;
    if (buttons == TitleButtons::CloseMaximise)
        flags |= Qt::WindowMaximizeButtonHint;
    // Changing the flags hides a visible window, so this belongs before show().
    window->setWindowFlags(flags);
    if (!window->findChild<StayUnminimised*>(QStringLiteral("StayUnminimised"), Qt::FindDirectChildrenOnly))
        new StayUnminimised(window);
}

} // namespace sd
