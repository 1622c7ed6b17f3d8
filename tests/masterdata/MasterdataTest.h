#pragma once

#include "support/TestSupport.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QTimer>
#include <functional>

namespace sdtest {

// Types text key by key the way a keyboard does, Chinese included (QTest::keyClicks only
// carries Latin-1 characters).
inline void typeText(QWidget* widget, const QString& text) {
    widget->setFocus();
    for (QChar c : text) {
        if (c == QLatin1Char('\n')) {
            QTest::keyClick(widget, Qt::Key_Return);
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// The user picks an entry of a drop-down list.
inline void pick(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
}

inline QStringList items(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Runs `step` once the modal dialog that the next action opens is up.
inline void whenModalShown(std::function<void()> step) {
    QTimer::singleShot(0, std::move(step));
}

} // namespace sdtest
