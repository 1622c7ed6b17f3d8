/*
 * Records what Enter does in each widget and, as event filter on those widgets, moves the focus or
 * runs the action.
 */
#include "gui/ui/EnterChain.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace sd {

EnterChain& EnterChain::link(QWidget* from, QWidget* to, std::function<bool()> when) {
    m_links << Link{from, to, std::move(when), {}};
    from->installEventFilter(this);
    return *this;
}

EnterChain& EnterChain::onEnter(QWidget* from, std::function<void()> action) {
    m_links << Link{from, nullptr, {}, std::move(action)};
    // Qt keeps one installation per filter object, so a widget with several entries is still
    // filtered once.
    from->installEventFilter(this);
    return *this;
}

EnterChain& EnterChain::chain(const QList<QWidget*>& widgets) {
    // Widgets a, b and c give a to b and b to c; the last gets no link from here.
    for (int i = 0; i + 1 < widgets.size(); ++i)
        link(widgets[i], widgets[i + 1]);
    return *this;
}

bool EnterChain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    for (const Link& l : m_links) {
        if (l.from != watched)
            continue;
        if (l.action) {
            l.action();
            return true;
        }
        if (l.to && (!l.when || l.when())) {
            l.to->setFocus(Qt::OtherFocusReason);
            // Selects the old text so that typing replaces it.
            if (auto* edit = qobject_cast<QLineEdit*>(l.to.data()))
                edit->selectAll();
        }
        // Enter is consumed even if the condition failed, so the widget itself does not see it.
        return true;
    }
    return false;
}

} // namespace sd
