/*
 * Edits one operator in a modal dialog. The caller sets editedNumber first; a show then loads that
 * operator's name and permissions, and confirming writes them back under the same number and
 * accepts. A failed check or update gives a message and leaves the dialog open.
 */
#include "gui/security/Txiugaicaozuoyuan.h"

#include "core/data/DM1.h"
#include "core/security/OperatorStore.h"
#include "gui/ui/Dialogs.h"
#include "widgets/DialogFrame.h"

#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace sd {

Txiugaicaozuoyuan* xiugaicaozuoyuan = nullptr;

Txiugaicaozuoyuan::Txiugaicaozuoyuan(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("xiugaicaozuoyuan"));
    // Only the first instance becomes the shared one; a later one leaves the pointer alone.
    if (!xiugaicaozuoyuan)
        xiugaicaozuoyuan = this;
    setWindowTitle(QStringLiteral("修改操作人员"));
    setModal(true);
    setDialogFrame(this, TitleButtons::Close);
    createEditor(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // The number identifies the record to update, so it can be read here but not changed.
    Edit1->setReadOnly(true);
    connect(Button1, &QPushButton::clicked, this, &Txiugaicaozuoyuan::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Txiugaicaozuoyuan::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Txiugaicaozuoyuan::BitBtn3Click);
}

void Txiugaicaozuoyuan::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Restoring a minimised window also sends a show event, and reloading on that would discard
    // unsaved edits.
    if (!event->spontaneous())
        FormShow();
}

void Txiugaicaozuoyuan::FormShow() {
    // The password boxes start empty because the stored password is not shown and empty boxes mean
    // no change.
    Edit2->clear();
    Edit3->clear();
    Edit4->clear();
    Edit1->setText(editedNumber);
    QString error;
    const auto found = OperatorStore::find(DM1->ADOConnection1, editedNumber, &error);
    if (!found) {
        Dialogs::standardError(this, error);
        return;
    }
    Edit2->setText(*found ? (*found)->name : QString());
    showPermissions(*found ? (*found)->permissions : Permissions());
}

void Txiugaicaozuoyuan::Button1Click() {
    toggleAll();
}

void Txiugaicaozuoyuan::BitBtn1Click() {
    if (Edit1->text().isEmpty()) {
        Dialogs::error(this, QStringLiteral("编号不能为空！"));
        Edit1->clear();
        return;
    }
    // One filled box and one empty box differ, so "abc" against nothing is refused here.
    if (Edit3->text() != Edit4->text()) {
        Dialogs::error(this, QStringLiteral("两次密码不一致！"));
        Edit3->clear();
        Edit4->clear();
        return;
    }
    // Both password boxes empty keeps the stored password.
    std::optional<QString> password;
    // The boxes are equal by now, so either both hold text or neither does.
    if (!Edit3->text().isEmpty() || !Edit4->text().isEmpty())
        password = Edit3->text();
    const OperatorResult updated =
        OperatorStore::update(DM1->ADOConnection1, editedNumber,
                              Operator{Edit1->text(), Edit2->text(), QString(), permissions()}, password);
    if (!updated.ok) {
        Dialogs::standardError(this, updated.error);
        return;
    }
    Dialogs::information(this, QStringLiteral("修改操作人员成功！请牢记编号和密码！"));
    accept();
}

void Txiugaicaozuoyuan::BitBtn3Click() {
    reject();
}

} // namespace sd
