#pragma once

#include "gui/transactions/RecordEditDialog.h"

namespace sd {

// Edits one repair and its account entry; created once at start, hidden on close.
class Txiugaiweixiujilu : public RecordEditDialog {
    Q_OBJECT
public:
    explicit Txiugaiweixiujilu(QWidget* parent = nullptr);
    ~Txiugaiweixiujilu() override;

public slots:
    void BitBtn1Click() override;
};

extern Txiugaiweixiujilu* xiugaiweixiujilu;

} // namespace sd
