#pragma once

#include <QObject>

class QWidget;

namespace sd {

// Price, fee and profit edits take only typed digits, "-", "." and backspace; other typed
// characters are dropped. Keys that type nothing (Enter, arrows, Tab) pass.
class AmountFilter : public QObject {
    Q_OBJECT
public:
    static void install(QWidget* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace sd
