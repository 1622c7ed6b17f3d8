/*
 * Dialog for changing an existing operator's name, permission flags and, if wanted, password.
 * editedNumber names the row and must be set before the dialog is shown, because each show that
 * the program itself causes reloads the fields from it. Saving checks the input, builds one
 * parameterised update and runs it in a transaction. Loading and saving both use the shared query
 * DM1->ADOall and close it first, ending whatever result it held.
 */
#include "security/Txiugaicaozuoyuan.h"

#include "data/DM1.h"
#include "security/PasswordHash.h"
#include "ui/Dialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace sd {

Txiugaicaozuoyuan* xiugaicaozuoyuan = nullptr;

Txiugaicaozuoyuan::Txiugaicaozuoyuan(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("xiugaicaozuoyuan"));
    // Only the first instance sets the global pointer; a later one leaves it as it is.
    if (!xiugaicaozuoyuan)
        xiugaicaozuoyuan = this;
    setWindowTitle(QStringLiteral("修改操作人员"));
    setModal(true);
    createEditor(this);
    Edit1->setReadOnly(true);
    connect(Button1, &QPushButton::clicked, this, &Txiugaicaozuoyuan::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Txiugaicaozuoyuan::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Txiugaicaozuoyuan::BitBtn3Click);
}

void Txiugaicaozuoyuan::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. Reloading then would wipe what the user has typed.
    if (!event->spontaneous())
        FormShow();
}

void Txiugaicaozuoyuan::FormShow() {
    // Cleared before the query, so a failed load shows only the number and no password typed
    // earlier stays in the boxes.
    Edit2->clear();
    Edit3->clear();
    Edit4->clear();
    Edit1->setText(editedNumber);
    Query* q = DM1->ADOall;
    QString error;
    q->close();
    if (!q->open(QStringLiteral("select * from 操作员 where 操作员=?"), {editedNumber}, &error)) {
        Dialogs::standardError(this, error);
        return;
    }
    Edit2->setText(q->fieldText(QStringLiteral("姓名")));
    showFlags(*q);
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
    if (Edit3->text() != Edit4->text()) {
        Dialogs::error(this, QStringLiteral("两次密码不一致！"));
        Edit3->clear();
        Edit4->clear();
        return;
    }
    // Placeholders and params must grow in the same order, since values are bound by position.
    QString sets = QStringLiteral("操作员=?,姓名=?");
    QVariantList params{Edit1->text(), Edit2->text()};
    const QVariantList flags = flagValues();
    for (int flag = 1; flag <= 17; ++flag) {
        // The flag columns are named 1 to 17. A name starting with a digit has to be quoted in
        // SQL; flag 3 adds ,"3"=? and takes flags[2].
        sets += QStringLiteral(",\"%1\"=?").arg(flag);
        params << flags[flag - 1];
    }
    // Both password boxes empty keeps the stored password.
    if (!Edit3->text().isEmpty() || !Edit4->text().isEmpty()) {
        sets += QStringLiteral(",密码=?");
        params << HashOperatorPassword(Edit3->text());
    }
    // Last, because the where clause comes after all the set items.
    params << editedNumber;

    Query* q = DM1->ADOall;
    QString error;
    q->close();
    Transaction tx(DM1->ADOConnection1);
    // The steps run left to right and stop at the first failure, so nothing is committed unless
    // the update succeeded.
    if (!tx.isActive() ||
        !q->execSql(QStringLiteral("update 操作员 set ") + sets + QStringLiteral(" where 操作员=?"), params,
                    &error) ||
        !tx.commit(&error)) {
        // A transaction that did not start leaves error empty, as neither execSql nor commit has
        // run; its own text is used then.
        if (error.isEmpty())
            error = tx.error();
        tx.rollback();
        Dialogs::plain(this, error);
        return;
    }
    Dialogs::information(this, QStringLiteral("修改操作人员成功！请牢记编号和密码！"));
    // The dialog closes only after a successful commit; on the failure paths it stays open for
    // another try.
    accept();
}

void Txiugaicaozuoyuan::BitBtn3Click() {
    reject();
}

} // namespace sd
