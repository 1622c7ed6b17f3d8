/*
 * Creates the permission check boxes and the operator editing form, and converts between ticked
 * boxes and a Permissions value. One numbering ties these together: box n has caption n - 1 and
 * stands for the Permission whose integer value is n, so a change to one must be made in the
 * others. createChecks has to run before any method that reads or sets a box, because the pointers
 * are null until then; createEditor calls it itself. The widgets have a group box or the form as
 * parent, which deletes them.
 */
#include "gui/security/OperatorForms.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace sd {

namespace {
// Ordered by flag, not by place on screen: the last entry, index 16, belongs to flag 17, although
// the editor puts that box at the top of its second column.
const QString kCaptions[17] = {
    QStringLiteral("操作人员设置"),
    QStringLiteral("数据备份"),
    QStringLiteral("数据恢复"),
    QStringLiteral("历史数据清除"),
    QStringLiteral("数据初始化"),
    QStringLiteral("客户资料设置"),
    QStringLiteral("维修项目设置"),
    QStringLiteral("订购（销售）记录录入"),
    QStringLiteral("维修记录录入"),
    QStringLiteral("补收欠款"),
    QStringLiteral("客户全部历史信息查询"),
    QStringLiteral("查询客户交款记录"),
    QStringLiteral("订购（销售）记录修改"),
    QStringLiteral("维修记录修改"),
    QStringLiteral("一日销售、维修及帐款情况一览"),
    QStringLiteral("销售、维修及帐款数据汇总"),
    QStringLiteral("乡镇、村庄设置"),
};

// These two captions double as the state of Button1, since toggleAll compares the button's text
// with kSelectAll.
const QString kSelectAll = QStringLiteral("全选");
const QString kClearAll = QStringLiteral("全清");
} // namespace

// Gives nullptr for a flag outside 1..17. The callers here use the result unchecked, so they must
// stay within that range.
QCheckBox* PermissionChecks::checkBox(int flag) const {
    QCheckBox* const boxes[17] = {CheckBox1,  CheckBox2,  CheckBox3,  CheckBox4,  CheckBox5,  CheckBox6,
                                  CheckBox7,  CheckBox8,  CheckBox9,  CheckBox10, CheckBox11, CheckBox12,
                                  CheckBox13, CheckBox14, CheckBox15, CheckBox16, CheckBox17};
    return flag >= 1 && flag <= 17 ? boxes[flag - 1] : nullptr;
}

void PermissionChecks::createChecks(QGroupBox* box) {
    // Holds the addresses of the member pointers, so that the loop can store each new box in its
    // own member.
    QCheckBox** boxes[17] = {&CheckBox1,  &CheckBox2,  &CheckBox3,  &CheckBox4,  &CheckBox5,  &CheckBox6,
                             &CheckBox7,  &CheckBox8,  &CheckBox9,  &CheckBox10, &CheckBox11, &CheckBox12,
                             &CheckBox13, &CheckBox14, &CheckBox15, &CheckBox16, &CheckBox17};
    for (int i = 0; i < 17; ++i) {
        auto* check = new QCheckBox(kCaptions[i], box);
        check->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        *boxes[i] = check;
    }
}

void PermissionChecks::setAllChecked(bool on) {
    for (int flag = 1; flag <= 17; ++flag)
        checkBox(flag)->setChecked(on);
}

void PermissionChecks::showPermissions(const Permissions& permissions) {
    // Each Permission value is used directly as a box number, so kAllPermissions may only hold
    // values from 1 to 17.
    for (Permission p : kAllPermissions)
        checkBox(static_cast<int>(p))->setChecked(permissions.has(p));
}

Permissions PermissionChecks::permissions() const {
    Permissions out;
    for (Permission p : kAllPermissions)
        out.set(p, checkBox(static_cast<int>(p))->isChecked());
    return out;
}

void OperatorEditorControls::createEditor(QWidget* form) {
    GroupBox2 = new QGroupBox(QStringLiteral("权限列表"), form);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    Button1 = new QPushButton(kSelectAll, GroupBox2);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    // The boxes must exist before the grid below asks checkBox for them.
    createChecks(GroupBox2);
    // Three columns; the select-all button stands under the third.
    const int columns[3][6] = {{1, 2, 3, 4, 5, 6}, {17, 7, 8, 13, 9, 14}, {10, 11, 12, 15, 16, 0}};
    auto* grid = new QGridLayout(GroupBox2);
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 6; ++r) {
            // 0 marks the cell left free for Button1 at row 5, column 2. The other numbers are
            // flags: columns[1][0] is 17, so CheckBox17 goes to row 0, column 1.
            if (columns[c][r])
                grid->addWidget(checkBox(columns[c][r]), r, c);
        }
    }
    grid->addWidget(Button1, 5, 2, Qt::AlignLeft);

    GroupBox1 = new QGroupBox(QStringLiteral("基本信息"), form);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    // Reads GroupBox1 at the time of the call, so the group box has to be created first.
    auto edit = [this](const char* name, bool secret) {
        auto* e = new QLineEdit(GroupBox1);
        e->setObjectName(QString::fromLatin1(name));
        if (secret)
            e->setEchoMode(QLineEdit::Password);
        return e;
    };
    Edit1 = edit("Edit1", false);
    Edit2 = edit("Edit2", false);
    Edit3 = edit("Edit3", true);
    Edit4 = edit("Edit4", true);
    auto* fields = new QGridLayout(GroupBox1);
    fields->addWidget(new QLabel(QStringLiteral("编号"), GroupBox1), 0, 0);
    fields->addWidget(Edit1, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("姓名"), GroupBox1), 0, 2);
    fields->addWidget(Edit2, 0, 3);
    fields->addWidget(new QLabel(QStringLiteral("密码"), GroupBox1), 1, 0);
    fields->addWidget(Edit3, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("重复密码"), GroupBox1), 1, 2);
    fields->addWidget(Edit4, 1, 3);

    BitBtn1 = new QPushButton(QStringLiteral("保存"), form);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    BitBtn3 = new QPushButton(QStringLiteral("退出"), form);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn3);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(form);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addLayout(buttons);

    // The permissions come first in the tab order, then the fields, then the buttons.
    QWidget* order[] = {Button1,    CheckBox1,  CheckBox2,  CheckBox3,  CheckBox4,  CheckBox5,
                        CheckBox6,  CheckBox7,  CheckBox8,  CheckBox9,  CheckBox10, CheckBox11,
                        CheckBox12, CheckBox13, CheckBox14, CheckBox15, CheckBox16, CheckBox17,
                        Edit1,      Edit2,      Edit3,      Edit4,      BitBtn1,    BitBtn3};
    // Each call links one neighbouring pair, so the 24 widgets need 23 calls; testing i + 1 keeps
    // order[i + 1] inside the array.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

// Goes by the button's caption, not by the boxes. If the user has ticked every box by hand while
// it still reads "全选", the first click changes no box and only turns the caption to "全清".
void OperatorEditorControls::toggleAll() {
    const bool selectAll = Button1->text() == kSelectAll;
    setAllChecked(selectAll);
    Button1->setText(selectAll ? kClearAll : kSelectAll);
}

} // namespace sd
