#pragma once

#include <QMdiSubWindow>
#include <QWidget>

namespace sd {

// Closes a working window together with its frame in the work area.
inline void closeChildWindow(QWidget* window) {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        frame->close();
    else
        window->close();
}

} // namespace sd
