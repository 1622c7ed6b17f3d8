/*
 * Ties the first show to FormShow() and each close to FormClose(), which runs before acceptance.
 */
#include "transactions/EntryWindow.h"

#include "ui/FirstShow.h"

#include <QCloseEvent>

namespace sd {

EntryWindow::EntryWindow(QWidget* parent) : QWidget(parent) {
    onFirstShow(this, [this] { FormShow(); });
}

void EntryWindow::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

} // namespace sd
