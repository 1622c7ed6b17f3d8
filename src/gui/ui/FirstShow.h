#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace sd {

// Runs a window's preparation when it is first shown, and never again in its life: a window
// restored from minimised (its own frame or the whole program) keeps lists, ticks, search text,
// sort, current row and a row being edited.
class FirstShow : public QObject {
public:
    FirstShow(QWidget* window, std::function<void()> prepare);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_prepare;
};

// Shorthand: `new FirstShow(window, prepare)`; the guard lives as long as the window.
inline void onFirstShow(QWidget* window, std::function<void()> prepare) {
    new FirstShow(window, std::move(prepare));
}

} // namespace sd
