/*
 * Sets up the window that finds, corrects and deletes recorded repairs. The constructor describes
 * columns, buttons and edit dialog to RecordCorrectionWindow, and the click slots only pass a
 * column and its input field, or a plain request, on to that base class.
 */
#include "gui/transactions/Tweixiugai.h"

#include "core/data/DM1.h"
#include "gui/transactions/Txiugaiweixiujilu.h"

#include <QPushButton>

namespace sd {

namespace {
// Without a title the field name is the heading. The field 身份证号 gets the heading 联系人 instead, so
// heading and field name must not be mixed up.
GridColumn column(const QString& field, const QString& title = {}) {
    return GridColumn{field, title.isEmpty() ? field : title};
}
} // namespace

// DM1 is dereferenced here, so it must exist before this window. The button names in Setup are the
// ones button() asks for below; keep both in step. The edit dialog is given as a function, so the
// global pointer is read when the dialog is needed and not when this window is built.
Tweixiugai::Tweixiugai(QWidget* parent)
    : RecordCorrectionWindow(
          "weixiugai",
          Setup{RecordKind::Repair,
                DM1->DataSource11,
                "BitBtn1",
                "BitBtn3",
                "BitBtn5",
                "BitBtn6",
                "BitBtn7",
                "BitBtn9",
                QStringLiteral("显示全部维修记录"),
                QStringLiteral("符合检索条件的客户维修历史记录----请双击需要修改的记录"),
                {column(QStringLiteral("客户编号")), column(QStringLiteral("客户名称")),
                 column(QStringLiteral("身份证号"), QStringLiteral("联系人")), column(QStringLiteral("电话")),
                 column(QStringLiteral("手机")), column(QStringLiteral("地址")),
                 column(QStringLiteral("出生年"), QStringLiteral("单位税号")),
                 column(QStringLiteral("维修项目")), column(QStringLiteral("主机序列号")),
                 column(QStringLiteral("维修费")), column(QStringLiteral("日期")),
                 column(QStringLiteral("备注")), column(QStringLiteral("发票号码")),
                 column(QStringLiteral("利润"))},
                []() -> RecordEditDialog* { return xiugaiweixiujilu; }},
          parent) {
    resize(934, 605);
    BitBtn1 = button("BitBtn1");
    BitBtn3 = button("BitBtn3");
    BitBtn5 = button("BitBtn5");
    BitBtn6 = button("BitBtn6");
    BitBtn7 = button("BitBtn7");
    BitBtn9 = button("BitBtn9");
    connect(BitBtn1, &QPushButton::clicked, this, &Tweixiugai::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tweixiugai::BitBtn3Click);
    connect(BitBtn5, &QPushButton::clicked, this, &Tweixiugai::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &Tweixiugai::BitBtn6Click);
    connect(BitBtn7, &QPushButton::clicked, this, &Tweixiugai::BitBtn7Click);
    connect(BitBtn9, &QPushButton::clicked, this, &Tweixiugai::BitBtn9Click);
}

// The lookups pass the field name, not the heading, together with the edit that holds the search
// text.
void Tweixiugai::BitBtn1Click() {
    lookup(QStringLiteral("客户编号"), Edit4);
}
void Tweixiugai::BitBtn3Click() {
    lookup(QStringLiteral("客户名称"), Edit1);
}
void Tweixiugai::BitBtn5Click() {
    lookup(QStringLiteral("电话"), Edit3);
}
void Tweixiugai::BitBtn6Click() {
    lookup(QStringLiteral("地址"), Edit2);
}
void Tweixiugai::BitBtn7Click() {
    search();
}
void Tweixiugai::BitBtn9Click() {
    deleteRecord();
}

} // namespace sd
