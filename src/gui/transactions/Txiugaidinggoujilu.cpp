/*
 * Edits one recorded sale: the constructor names the three sale fields for RecordEditDialog, and
 * BitBtn1Click checks them and hands them to save.
 */
#include "gui/transactions/Txiugaidinggoujilu.h"

#include "gui/ui/AmountFilter.h"
#include "gui/ui/Dialogs.h"

#include <QLineEdit>

namespace sd {

Txiugaidinggoujilu* xiugaidinggoujilu = nullptr;

Txiugaidinggoujilu::Txiugaidinggoujilu(QWidget* parent)
    : RecordEditDialog("xiugaidinggoujilu", QStringLiteral("修改订购（销售）记录"), RecordKind::Sale,
                       {{QStringLiteral("订购型号"), "Edit4", QStringLiteral("订购型号"), {}},
                        {QStringLiteral("主机序列号"), "Edit5", QStringLiteral("主机序列号"), {}},
                        {QStringLiteral("价格"), "Edit6", QStringLiteral("价格"), {}}},
                       QStringLiteral("日期"), parent) {
    // The first instance takes the global pointer and later ones leave it alone; the destructor
    // clears it only for the instance that holds it.
    if (!xiugaidinggoujilu)
        xiugaidinggoujilu = this;
    Edit3->setToolTip(QStringLiteral("输入客户电话后请回车"));
    AmountFilter::install(Edit6);
    AmountFilter::install(Edit12);
}

Txiugaidinggoujilu::~Txiugaidinggoujilu() {
    if (xiugaidinggoujilu == this)
        xiugaidinggoujilu = nullptr;
}

// Name and price must be filled, while an empty Edit12 becomes "0" before saving. A refused check
// leaves the dialog unchanged.
void Txiugaidinggoujilu::BitBtn1Click() {
    if (Edit1->text().isEmpty() || Edit6->text().isEmpty()) {
        Dialogs::error(this, QStringLiteral("信息不完整！"));
        return;
    }
    if (Edit12->text().isEmpty())
        Edit12->setText(QStringLiteral("0"));
    save(texts(Edit4, Edit5, Edit6, QStringLiteral("价格")), QStringLiteral("修改订购（销售）记录成功！"));
}

} // namespace sd
