/*
 * Saves changes to an existing customer. The fields and the shown row must be set before the
 * dialog opens, since FormShow only fills the townships and sets the focus. An incomplete form or
 * a failed save leaves the dialog open with its input; success closes it as accepted.
 */
#include "gui/masterdata/Txiugaikehu.h"

#include "core/data/DM1.h"
#include "gui/ui/Dialogs.h"

#include <QLineEdit>
#include <QPushButton>

namespace sd {

Txiugaikehu* xiugaikehu = nullptr;

Txiugaikehu::Txiugaikehu(QWidget* parent)
    : CustomerDialog(QStringLiteral("xiugaikehu"), QStringLiteral("修改客户档案"), parent) {
    addButtons({BitBtn1, BitBtn2});
    connect(BitBtn1, &QPushButton::clicked, this, &Txiugaikehu::BitBtn1Click);
    if (!xiugaikehu)
        xiugaikehu = this;
}

Txiugaikehu::~Txiugaikehu() {
    if (xiugaikehu == this)
        xiugaikehu = nullptr;
}

// The caller has filled the fields; the stored address stays until a township or village is picked.
void Txiugaikehu::FormShow() {
    fillTownships();
    Edit2->setFocus();
}

void Txiugaikehu::BitBtn1Click() {
    if (!checkComplete())
        return;
    QString error;
    // A shown row that is not valid is passed as null, so the update receives no row to compare
    // with.
    if (!updateCustomer(DM1->ADOConnection1, record(), m_shown.isValid() ? &m_shown : nullptr, &error)) {
        Dialogs::standardError(this, error);
        return;
    }
    Dialogs::information(this, QStringLiteral("修改客户档案成功！"));
    accept();
}

} // namespace sd
