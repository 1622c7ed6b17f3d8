/*
 * Sets up the shared record correction window for sales: its data source, button names, texts,
 * grid columns and edit dialog. The base class does the searching and deleting; the slots here
 * only pass on which column to search and which field holds the text.
 */
#include "gui/transactions/Tdingxiugai.h"

#include "core/data/DM1.h"
#include "gui/transactions/Txiugaidinggoujilu.h"

#include <QPushButton>

namespace sd {

namespace {
// Without a title the field name is the heading: 价格 shows as 价格, while 身份证号 is given the heading
// 联系人.
GridColumn column(const QString& field, const QString& title = {}) {
    return GridColumn{field, title.isEmpty() ? field : title};
}
} // namespace

// DM1 must exist before this window is constructed, since its data source is read here. The edit
// dialog is fetched through a function, so its pointer is read when that function is called, not
// now.
Tdingxiugai::Tdingxiugai(QWidget* parent)
    : RecordCorrectionWindow(
          "dingxiugai",
          Setup{RecordKind::Sale,
                DM1->DataSource10,
                "BitBtn5",
                "BitBtn6",
                "BitBtn7",
                "BitBtn9",
                "BitBtn1",
                "BitBtn3",
                QStringLiteral("显示全部订购（销售）记录"),
                QStringLiteral("符合检索条件的客户订购历史记录----请双击需要修改的记录"),
                {column(QStringLiteral("客户编号")), column(QStringLiteral("客户名称")),
                 column(QStringLiteral("身份证号"), QStringLiteral("联系人")), column(QStringLiteral("电话")),
                 column(QStringLiteral("手机")), column(QStringLiteral("地址")),
                 column(QStringLiteral("出生年"), QStringLiteral("单位税号")),
                 column(QStringLiteral("订购型号")), column(QStringLiteral("主机序列号")),
                 column(QStringLiteral("价格")), column(QStringLiteral("日期")),
                 column(QStringLiteral("备注")), column(QStringLiteral("利润"))},
                []() -> RecordEditDialog* { return xiugaidinggoujilu; }},
          parent) {
    // These names must match the ones given in Setup above, because the buttons are fetched by
    // name.
    BitBtn5 = button("BitBtn5");
    BitBtn6 = button("BitBtn6");
    BitBtn7 = button("BitBtn7");
    BitBtn9 = button("BitBtn9");
    BitBtn1 = button("BitBtn1");
    BitBtn3 = button("BitBtn3");
    connect(BitBtn5, &QPushButton::clicked, this, &Tdingxiugai::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &Tdingxiugai::BitBtn6Click);
    connect(BitBtn7, &QPushButton::clicked, this, &Tdingxiugai::BitBtn7Click);
    connect(BitBtn9, &QPushButton::clicked, this, &Tdingxiugai::BitBtn9Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tdingxiugai::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tdingxiugai::BitBtn3Click);
}

// The lookups pass the field name, not the grid heading. Here Edit4 holds the customer number,
// unlike in the sales entry window, where it is the model.
void Tdingxiugai::BitBtn5Click() {
    lookup(QStringLiteral("客户编号"), Edit4);
}
void Tdingxiugai::BitBtn6Click() {
    lookup(QStringLiteral("客户名称"), Edit1);
}
void Tdingxiugai::BitBtn7Click() {
    lookup(QStringLiteral("电话"), Edit3);
}
void Tdingxiugai::BitBtn9Click() {
    lookup(QStringLiteral("地址"), Edit2);
}
void Tdingxiugai::BitBtn1Click() {
    search();
}
void Tdingxiugai::BitBtn3Click() {
    deleteRecord();
}

} // namespace sd
