#include "widgets/BusyDialog.h"
#include "widgets/DialogFrame.h"

#include <QApplication>
#include <QProgressDialog>

namespace sd {

int BusyDialog::s_shown = 0;

BusyDialog::BusyDialog(QWidget* parent, const QString& text)
    : m_dialog(std::make_unique<QProgressDialog>(text, QString(), 0, 0, parent)) {
    setDialogFrame(m_dialog.get(), TitleButtons::None);
    m_dialog->setObjectName(QStringLiteral("BusyDialog"));
    m_dialog->setWindowTitle(parent ? parent->window()->windowTitle() : QApplication::applicationName());
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setCancelButton(nullptr);
    m_dialog->setMinimumDuration(0);
    ++s_shown;
    m_dialog->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_pump = std::make_unique<ProgressPump>([] {
        // Painting, the busy bar and the window system's pings; no clicks or keys, so nothing
        // can start other work on the connection the statement belongs to.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}

BusyDialog::~BusyDialog() {
    m_pump.reset();
    m_dialog->hide();
    --s_shown;
}

std::shared_ptr<BusyDialog> BusyDialog::unlessShown(QWidget* parent, const QString& text) {
    if (s_shown > 0)
        return nullptr;
    return std::make_shared<BusyDialog>(parent, text);
}

void BusyDialog::showForWriteLockWaits() {
    WriteLockWait::onLongWait = []() -> std::shared_ptr<void> {
        return unlessShown(QApplication::activeWindow(), QStringLiteral("其他工作站正在保存，正在等待……"));
    };
}

} // namespace sd
