#pragma once

// Helpers shared by the arrears and record correction tests.

#include "support/TestSupport.h"
#include "test_arrears_rows.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace sdtest {

// Types any text, Chinese included, key by key into the focused widget.
inline void typeText(QWidget* widget, const QString& text, bool clearFirst = true) {
    widget->setFocus();
    if (clearFirst) {
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->clear();
    }
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace sdtest
