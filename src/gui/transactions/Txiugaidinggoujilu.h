#pragma once

#include "gui/transactions/RecordEditDialog.h"

namespace sd {

// Edits one sale and its account entry; created once at start, hidden on close.
class Txiugaidinggoujilu : public RecordEditDialog {
    Q_OBJECT
public:
    explicit Txiugaidinggoujilu(QWidget* parent = nullptr);
    ~Txiugaidinggoujilu() override;

public slots:
    void BitBtn1Click() override;
};

extern Txiugaidinggoujilu* xiugaidinggoujilu;

} // namespace sd
