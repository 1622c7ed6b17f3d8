#pragma once

#include "core/data/Query.h"
#include "gui/masterdata/CustomerDialog.h"

namespace sd {

// The edit-customer dialog: created once at start; the customer list fills it and shows it modally.
class Txiugaikehu : public CustomerDialog {
    Q_OBJECT
public:
    explicit Txiugaikehu(QWidget* parent = nullptr);
    ~Txiugaikehu() override;

    // The list row being edited: the save goes ahead only while the table still holds it.
    void setShownRow(const ShownRow& row) { m_shown = row; }

public slots:
    void FormShow() override;
    void BitBtn1Click();

private:
    ShownRow m_shown;
};

extern Txiugaikehu* xiugaikehu;

} // namespace sd
