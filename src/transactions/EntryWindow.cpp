#include "transactions/EntryWindow.h"

#include <QCloseEvent>
#include <QShowEvent>

namespace sd {

void EntryWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous() && !m_shown) {
        m_shown = true;
        FormShow();
    }
}

void EntryWindow::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

} // namespace sd
