/*
 * Adds operators through a child window whose boxes and permission checks come from
 * OperatorEditorControls. Confirming checks the number, then whether it is taken, then the two
 * passwords, and stops at the first failure with the remaining entries kept. A successful add
 * clears the window and leaves it open for the next operator.
 */
#include "gui/security/Txinzengcaozuorenyuan.h"

#include "core/data/DM1.h"
#include "core/security/OperatorStore.h"
#include "gui/ui/ChildWindow.h"
#include "gui/ui/Dialogs.h"
#include "gui/ui/FirstShow.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPoint>
#include <QPushButton>

namespace sd {

Txinzengcaozuorenyuan::Txinzengcaozuorenyuan(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("xinzengcaozuorenyuan"));
    setWindowTitle(QStringLiteral("新增操作人员"));
    setProperty("mdiPosition", QPoint(150, 0));
    // The callback uses the boxes that createEditor sets up, so it must not run before the
    // constructor is done.
    onFirstShow(this, [this] { FormShow(); });
    createEditor(this);
    connect(Button1, &QPushButton::clicked, this, &Txinzengcaozuorenyuan::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Txinzengcaozuorenyuan::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Txinzengcaozuorenyuan::BitBtn3Click);
}

void Txinzengcaozuorenyuan::FormShow() {
    clearWindow();
}

void Txinzengcaozuorenyuan::clearWindow() {
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    Edit4->clear();
    Edit1->setFocus();
    setAllChecked(false);
}

void Txinzengcaozuorenyuan::Button1Click() {
    toggleAll();
}

void Txinzengcaozuorenyuan::BitBtn1Click() {
    const QString number = Edit1->text().trimmed();
    // The trimmed number is put back so the box shows what will be stored: " 12 " becomes "12",
    // and blanks alone count as empty.
    Edit1->setText(number);
    if (number.isEmpty()) {
        Dialogs::error(this, QStringLiteral("编号不能为空！"));
        Edit1->clear();
        return;
    }
    QString error;
    // Numbers differing only in letter case count as the same operator.
    const std::optional<bool> taken = OperatorStore::numberTaken(DM1->ADOConnection1, number, &error);
    // No value means the query failed, which must not be taken for a free number.
    if (!taken) {
        Dialogs::standardError(this, error);
        return;
    }
    if (*taken) {
        Dialogs::error(this, QStringLiteral("此编号已经存在！"));
        Edit1->clear();
        return;
    }
    if (Edit3->text() != Edit4->text()) {
        Dialogs::error(this, QStringLiteral("两次密码不一致！"));
        Edit3->clear();
        Edit4->clear();
        return;
    }

    // The password travels apart from the Operator, whose own password field stays empty. Two
    // empty boxes match and pass on an empty password.
    const OperatorResult added = OperatorStore::add(
        DM1->ADOConnection1, Operator{number, Edit2->text(), QString(), permissions()}, Edit3->text());
    if (!added.ok) {
        Dialogs::standardError(this, added.error);
        return;
    }
    Dialogs::information(this, QStringLiteral("新增操作人员成功！"));
    clearWindow();
}

void Txinzengcaozuorenyuan::BitBtn3Click() {
    closeChildWindow(this);
}

} // namespace sd
