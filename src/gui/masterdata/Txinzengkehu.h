#pragma once

#include "gui/masterdata/CustomerDialog.h"

namespace sd {

// The add-customer dialog: created once at start, shown modally, hidden on close.
class Txinzengkehu : public CustomerDialog {
    Q_OBJECT
public:
    explicit Txinzengkehu(QWidget* parent = nullptr);
    ~Txinzengkehu() override;

    QPushButton* BitBtn3; // 下一个

public slots:
    void FormShow() override;
    void BitBtn1Click();
    void BitBtn3Click();

private:
    void clearFields();
    void putNextNumber();
};

extern Txinzengkehu* xinzengkehu;

} // namespace sd
