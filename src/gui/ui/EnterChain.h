#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace sd {

// Enter in a field of the chain moves the focus to the next field. A link may name a
// condition (e.g. a save button only while it is enabled) or an action run instead of moving.
class EnterChain : public QObject {
    Q_OBJECT
public:
    explicit EnterChain(QObject* parent) : QObject(parent) {}

    // Enter in `from` moves to `to` (when `when` holds, if given).
    EnterChain& link(QWidget* from, QWidget* to, std::function<bool()> when = {});
    // Enter in `from` runs `action`.
    EnterChain& onEnter(QWidget* from, std::function<void()> action);
    // Links each widget to the next.
    EnterChain& chain(const QList<QWidget*>& widgets);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Link {
        QPointer<QWidget> from;
        QPointer<QWidget> to;
        std::function<bool()> when;
        std::function<void()> action;
    };
    QList<Link> m_links;
};

} // namespace sd
