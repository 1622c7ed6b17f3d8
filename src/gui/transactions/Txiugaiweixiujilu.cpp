/*
 * Edits one recorded repair, with the repair's own fields described to RecordEditDialog and
 * checked in BitBtn1Click before the save.
 */
#include "gui/transactions/Txiugaiweixiujilu.h"

#include "gui/ui/AmountFilter.h"
#include "gui/ui/Dialogs.h"

#include <QLineEdit>

namespace sd {

Txiugaiweixiujilu* xiugaiweixiujilu = nullptr;

Txiugaiweixiujilu::Txiugaiweixiujilu(QWidget* parent)
    : RecordEditDialog("xiugaiweixiujilu", QStringLiteral("修改维修记录"), RecordKind::Repair,
                       {{QStringLiteral("主机序列号"), "Edit4", QStringLiteral("主机序列号"), {}},
                        {QStringLiteral("维修费"), "Edit5", QStringLiteral("维修费"), QStringLiteral("元")},
                        {QStringLiteral("维修项目"), "Edit6", QStringLiteral("维修项目"), {}}},
                       QStringLiteral("维修日期"), parent) {
    // Only the first instance becomes the global one, which Tweixiugai fetches as its edit dialog.
    if (!xiugaiweixiujilu)
        xiugaiweixiujilu = this;
    Edit3->setToolTip(QStringLiteral("输入电话后请回车"));
    // The profit takes any text; the save refuses one that is not a number.
    AmountFilter::install(Edit5);
}

Txiugaiweixiujilu::~Txiugaiweixiujilu() {
    if (xiugaiweixiujilu == this)
        xiugaiweixiujilu = nullptr;
}

void Txiugaiweixiujilu::BitBtn1Click() {
    // The fee is not required here: left empty it becomes "0" below, whereas the sale dialog
    // refuses an empty price.
    if (Edit1->text().isEmpty() || Edit7->text().isEmpty()) {
        Dialogs::error(this, QStringLiteral("信息不完整！"));
        return;
    }
    if (Edit5->text().isEmpty())
        Edit5->setText(QStringLiteral("0"));
    if (Edit12->text().isEmpty())
        Edit12->setText(QStringLiteral("0"));
    // The repair items in Edit6 go first, then serial and fee. This differs from the field order
    // in the constructor, so the arguments must not be sorted by number.
    save(texts(Edit6, Edit4, Edit5, QStringLiteral("维修费")), QStringLiteral("修改维修记录成功！"));
}

} // namespace sd
