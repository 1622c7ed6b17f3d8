#pragma once

#include "common/Progress.h"

#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

namespace sd {

// A modal "please wait" box with a running bar and no buttons, for long work on the UI thread:
// while it lives, the work's SQLite statements (ProgressPump) keep it painted and the program
// answering the system. User input waits until the work is done.
class BusyDialog {
public:
    BusyDialog(QWidget* parent, const QString& text);
    ~BusyDialog();
    BusyDialog(const BusyDialog&) = delete;
    BusyDialog& operator=(const BusyDialog&) = delete;

    QProgressDialog* dialog() const { return m_dialog.get(); }

    // A busy dialog, or nothing when one is already up (work inside a restore or a conversion).
    static std::shared_ptr<BusyDialog> unlessShown(QWidget* parent, const QString& text);
    // From now on a save that waits a second for another workstation's shows one over the active
    // window until the wait ends (WriteLockWait).
    static void showForWriteLockWaits();

private:
    std::unique_ptr<QProgressDialog> m_dialog;
    std::unique_ptr<ProgressPump> m_pump;
    static int s_shown;
};

} // namespace sd
