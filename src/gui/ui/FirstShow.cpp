#include "gui/ui/FirstShow.h"

#include <QEvent>
#include <QWidget>

namespace sd {

FirstShow::FirstShow(QWidget* window, std::function<void()> prepare)
    : QObject(window), m_prepare(std::move(prepare)) {
    window->installEventFilter(this);
}

bool FirstShow::eventFilter(QObject* watched, QEvent* event) {
    // A spontaneous show comes from the window system (the program restored); the first show of
    // a window is always its own.
    if (watched == parent() && event->type() == QEvent::Show && !event->spontaneous() && m_prepare) {
        watched->removeEventFilter(this);
        const auto prepare = std::move(m_prepare);
        m_prepare = nullptr;
        prepare();
    }
    return false;
}

} // namespace sd
