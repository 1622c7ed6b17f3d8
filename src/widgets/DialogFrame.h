#pragma once

#include <Qt>

class QWidget;

namespace sd {

enum class TitleButtons { None, Close, CloseMaximise };

// The frame of a window that blocks the program while it is open: a title bar with the buttons
// asked for and never a minimise button. Some window managers offer minimising all the same; such a
// window is put back at once, as a minimised one would leave a main window that ignores every
// click with nothing in sight to answer.
void setDialogFrame(QWidget* window, TitleButtons buttons, Qt::WindowType type = Qt::Dialog);

} // namespace sd
