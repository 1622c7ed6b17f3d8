#pragma once

#include "masterdata/CustomerDialog.h"

namespace sd {

// The edit-customer dialog: created once at start; the customer list fills it and shows it modally.
class Txiugaikehu : public CustomerDialog {
    Q_OBJECT
public:
    explicit Txiugaikehu(QWidget* parent = nullptr);
    ~Txiugaikehu() override;

public slots:
    void FormShow() override;
    void BitBtn1Click();
};

extern Txiugaikehu* xiugaikehu;

} // namespace sd
