/*
 * Plays the user in window tests: it sends keys and clicks to real widgets, minimises and restores
 * windows, and reads back the recorded message texts. Input travels as Qt events, so the program's
 * own handlers react to it.
 */
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>

namespace sdtest {

// `clearFirst` has an effect on a QLineEdit only; other widgets keep their text.
void typeInto(QWidget* widget, const QString& text, bool clearFirst) {
    widget->setFocus();
    if (clearFirst) {
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->clear();
    }
    // Key by key as a keyboard types, Chinese included (QTest::keyClicks carries Latin-1 only).
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
            continue;
        }
        // No key code fits such a character, so it travels as the event's text. One outside the
        // BMP arrives as two events, one per surrogate.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

void pressEnter(QWidget* widget) {
    QTest::keyClick(widget, Qt::Key_Return);
}

void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

void doubleClickRow(QAbstractItemView* view, int row) {
    // visualRect gives viewport coordinates, so the clicks go to the viewport.
    const QPoint cell = view->visualRect(view->model()->index(row, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
}

void minimiseAndRestore(QWidget* window) {
    // A window without an MDI frame skips this half.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        frame->showMinimized();
        QVERIFY(!window->isVisible());
        QCoreApplication::processEvents();
        frame->showNormal();
        QVERIFY(window->isVisible());
        QCoreApplication::processEvents();
    }
    // For a window in the work area this is the main window.
    QWidget* program = window->window();
    program->showMinimized();
    QCoreApplication::processEvents();
    program->showNormal();
    QCoreApplication::processEvents();
    QVERIFY(window->isVisible());
}

QStringList messages() {
    return sd::Dialogs::shownTexts();
}

QString lastMessage() {
    QStringList all = messages();
    return all.isEmpty() ? QString() : all.last();
}

} // namespace sdtest
