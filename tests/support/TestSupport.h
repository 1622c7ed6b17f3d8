#pragma once

// Helpers of the tests that drive windows: the data fixtures, with message boxes in test mode and
// recorded, and a user's keys and clicks.

#include "gui/ui/Dialogs.h"
#include "support/DataSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QWidget>

namespace sdtest {

// Every program folder of a window test starts with message boxes in test mode, none recorded.
inline const bool kDialogsInTestMode = [] {
    ProgramFolderFixture::onEachFolder() = [] { sd::Dialogs::setTestMode(true); };
    return true;
}();

// A child widget by object name; fails the test when missing.
template <class T> T* find(QObject* root, const QString& name) {
    T* w = root->findChild<T*>(name);
    if (!w)
        qWarning("no child %s", qPrintable(name));
    return w;
}

void typeInto(QWidget* widget, const QString& text, bool clearFirst = true);
void pressEnter(QWidget* widget);
void click(QAbstractButton* button);
// Double-clicks a row of a grid as a user does: the first click makes it current.
void doubleClickRow(QAbstractItemView* view, int row);
// Minimises and restores the frame of `window` in the work area, then the whole program.
void minimiseAndRestore(QWidget* window);

// The texts of the recorded messages, and a one-line summary for failure output.
QStringList messages();
QString lastMessage();

} // namespace sdtest
