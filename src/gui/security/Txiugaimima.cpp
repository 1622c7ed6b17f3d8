/*
 * Changes an operator's password from a child window. FormShow enters the current operator's
 * number, but the box stays editable, so another operator's password can be changed by giving the
 * old one. Confirming looks up the operator, checks the old password, compares the two new ones
 * and then stores the change. If the number is that of the current operator, CurrentOperator takes
 * the new password too.
 */
#include "gui/security/Txiugaimima.h"

#include "core/data/DM1.h"
#include "core/security/CurrentOperator.h"
#include "core/security/OperatorStore.h"
#include "core/security/PasswordHash.h"
#include "gui/ui/ChildWindow.h"
#include "gui/ui/Dialogs.h"
#include "gui/ui/FirstShow.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPoint>
#include <QPushButton>
#include <QVBoxLayout>

namespace sd {

Txiugaimima::Txiugaimima(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("xiugaimima"));
    setWindowTitle(QStringLiteral("修改操作人员密码"));
    setProperty("mdiPosition", QPoint(330, 0));
    // FormShow uses the boxes created further down, so the callback must not run before the
    // constructor is done.
    onFirstShow(this, [this] { FormShow(); });

    GroupBox1 = new QGroupBox(QStringLiteral("密码修改"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto edit = [this](const char* name, bool secret) {
        auto* e = new QLineEdit(GroupBox1);
        e->setObjectName(QString::fromLatin1(name));
        if (secret)
            e->setEchoMode(QLineEdit::Password);
        return e;
    };
    Edit1 = edit("Edit1", false);
    Edit2 = edit("Edit2", true);
    Edit3 = edit("Edit3", true);
    Edit4 = edit("Edit4", true);
    auto* form = new QFormLayout(GroupBox1);
    form->addRow(QStringLiteral("操作员编号"), Edit1);
    form->addRow(QStringLiteral("旧密码"), Edit2);
    form->addRow(QStringLiteral("新密码"), Edit3);
    form->addRow(QStringLiteral("确认新密码"), Edit4);

    BitBtn1 = new QPushButton(QStringLiteral("确认"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);

    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
    setTabOrder(Edit4, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);

    connect(BitBtn1, &QPushButton::clicked, this, &Txiugaimima::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Txiugaimima::BitBtn2Click);
}

// Relies on a finished login, since the number comes from CurrentOperator.
void Txiugaimima::FormShow() {
    Edit1->setText(CurrentOperator().Number);
    Edit2->clear();
    Edit3->clear();
    Edit4->clear();
}

void Txiugaimima::BitBtn1Click() {
    QString error;
    const auto found = OperatorStore::find(DM1->ADOConnection1, Edit1->text(), &error);
    // An empty outer result is a failed query; the inner one tells whether the operator exists.
    // The outer one must be tested first, because *found may be read only when it holds a value.
    if (!found) {
        Dialogs::standardError(this, error);
        return;
    }
    // A number of no operator would pass an empty old password and then change nothing.
    if (!*found) {
        Dialogs::error(this, QStringLiteral("不存在的用户！"));
        return;
    }
    // The old password is checked against the record just read and not against the one kept from
    // the login, so a change made since then counts.
    if (!CheckOperatorPassword((*found)->storedPassword, Edit2->text(), true)) {
        Dialogs::error(this, QStringLiteral("旧密码不正确！"), QStringLiteral("错误！"));
        return;
    }
    // Two empty new passwords match and go on as an empty password.
    if (Edit3->text() != Edit4->text()) {
        Dialogs::error(this, QStringLiteral("两次密码不一致！"), QStringLiteral("错误！"));
        return;
    }
    // The operator can vanish between the lookup above and this write, so the result needs its own
    // check. Edit3 and Edit4 are equal here, so either could be passed.
    const OperatorResult changed =
        OperatorStore::changePassword(DM1->ADOConnection1, Edit1->text(), Edit4->text());
    if (!changed.ok) {
        // No error text: the operator was deleted meanwhile.
        if (changed.error.isEmpty())
            Dialogs::error(this, QStringLiteral("不存在的用户！"));
        else
            Dialogs::standardError(this, changed.error);
        // Leaving here keeps the password in CurrentOperator as it was, since no change was
        // reported as stored.
        return;
    }
    // The lock screen asks for the password the operator now has, not the one of the login.
    if (Edit1->text() == CurrentOperator().Number)
        CurrentOperator().LoginPassword = Edit4->text();
    Dialogs::information(this, QStringLiteral("修改成功！"), QStringLiteral("提示！"));
}

void Txiugaimima::BitBtn2Click() {
    closeChildWindow(this);
}

} // namespace sd
