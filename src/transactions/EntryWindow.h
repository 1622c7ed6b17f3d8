#pragma once

#include "transactions/CustomerBlock.h"

#include <QWidget>

namespace sd {

// The frame sales and repair entry share: FormShow() prepares an entry on the first show only (a
// window restored from minimised keeps what was typed), FormClose() runs when the window closes.
class EntryWindow : public QWidget {
    Q_OBJECT
public:
    explicit EntryWindow(QWidget* parent = nullptr);

    // The customer edits by what they hold: the designer names differ between the windows.
    const CustomerLookup::Edits& customerEdits() const { return m_customer->edits(); }

public slots:
    virtual void FormShow() = 0;
    virtual void FormClose() = 0;

protected:
    void closeEvent(QCloseEvent* event) override;

    CustomerBlock* m_customer = nullptr;
};

} // namespace sd
