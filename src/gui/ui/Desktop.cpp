/*
 * The function-local static behind state() decides whether openUrl reaches the desktop or just
 * records.
 */
#include "gui/ui/Desktop.h"

#include <QDesktopServices>

namespace sd::Desktop {

namespace {
struct TestState {
    bool on = false;
    bool opens = true;
    QList<QUrl> opened;
};
TestState& state() {
    static TestState s;
    return s;
}
} // namespace

bool openUrl(const QUrl& url) {
    TestState& s = state();
    if (s.on) {
        s.opened << url;
        return s.opens;
    }
    return QDesktopServices::openUrl(url);
}

// Replaces the whole state, so each call also empties the recorded list.
void setTestMode(bool on, bool opens) {
    state() = TestState{on, opens, {}};
}

QList<QUrl> opened() {
    return state().opened;
}

} // namespace sd::Desktop
