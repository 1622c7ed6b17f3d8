#pragma once

#include <QEvent>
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

// Once the window is put into the work area, its frame gets minimise and close buttons only and
// the window's designed size as its outer size.
class WorkAreaFrame : public QObject {
public:
    explicit WorkAreaFrame(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ParentChange && watched == parent()) {
            auto* window = static_cast<QWidget*>(watched);
            if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
                frame->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                      Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                      Qt::WindowCloseButtonHint);
                m_size = window->size();
                frame->installEventFilter(this);
            }
        } else if (event->type() == QEvent::Show && watched != parent() && m_size.isValid()) {
            // The work area sizes a new frame to its content's hint when it is first shown.
            static_cast<QWidget*>(watched)->resize(m_size);
            m_size = QSize();
        }
        return false;
    }

private:
    QSize m_size;
};

} // namespace sd
