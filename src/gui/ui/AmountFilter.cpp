/*
 * Judges each key press by itself and swallows those that type something other than digits, "-" or
 * "."; it does not look at the text already in the field.
 */
#include "gui/ui/AmountFilter.h"

#include <QKeyEvent>
#include <QWidget>

namespace sd {

void AmountFilter::install(QWidget* edit) {
    // The edit is the filter's parent and deletes it.
    edit->installEventFilter(new AmountFilter(edit));
}

bool AmountFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (key->key() == Qt::Key_Backspace || text.isEmpty())
            return false;
        if (text.size() == 1 && text[0].unicode() < 0x20)
            return false; // Enter, Tab and other control characters
        // One key event can carry several characters; a single wrong one, as in "12a", drops them
        // all.
        for (QChar c : text) {
            if (!(c == QLatin1Char('-') || c == QLatin1Char('.') ||
                  (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
                return true;
        }
        return false;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace sd
