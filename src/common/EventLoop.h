#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace sd {

// Chooses Qt's own event loop over GLib's; called before the application object is made. Qt's
// loop is woken once for all the events posted before it next runs, GLib's once per event, and
// each waking is a system call: showing a pick list of a dozen widgets made a dozen of them. No
// part of the programs needs GLib's loop (their file dialogs are Qt's own). A QT_NO_GLIB set by
// the user stands.
inline void useQtEventLoop() {
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
}

} // namespace sd
