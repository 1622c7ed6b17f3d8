/*
 * Lists the operators beside the permission flags of the selected one, and starts adding, editing
 * and deleting. FormPaint is the common refresh: it reads the operators through OperatorStore,
 * refills the table, selects the first row and lets showSelectedFlags look that operator up by
 * number. It runs when the window is shown, resized or activated and after an edit or a deletion,
 * so DM1 and its connection must be ready before the window first appears. The table's current
 * row, read through selectedCell, decides which operator an action applies to. Adding is only
 * announced by a signal, while editing goes through the shared xiugaicaozuoyuan dialog.
 */
#include "gui/security/Tcaozuorenyuan.h"

#include "core/data/DM1.h"
#include "core/security/OperatorStore.h"
#include "gui/security/Txinzengcaozuorenyuan.h"
#include "gui/security/Txiugaicaozuoyuan.h"
#include "gui/ui/ChildWindow.h"
#include "gui/ui/Dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPoint>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace sd {

Tcaozuorenyuan::Tcaozuorenyuan(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("caozuorenyuan"));
    setWindowTitle(QStringLiteral("操作人员设置"));
    setProperty("mdiPosition", QPoint(250, 0));

    GroupBox1 = new QGroupBox(QStringLiteral("操作人员列表"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    AdvStringGrid1 = new QTableWidget(0, 2, GroupBox1);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->setToolTip(QStringLiteral("双击编号即在右边显示该操作人员的权限！"));
    AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvStringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    AdvStringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    AdvStringGrid1->verticalHeader()->hide();
    AdvStringGrid1->horizontalHeader()->setFixedHeight(20);
    AdvStringGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    AdvStringGrid1->setColumnWidth(0, 88);
    AdvStringGrid1->setColumnWidth(1, 88);
    // Room for both columns, the frame on either side and 20 spare pixels: with a frame width of 1
    // that is 176 + 2 + 20 = 198.
    AdvStringGrid1->setMinimumWidth(2 * 88 + 2 * AdvStringGrid1->frameWidth() + 20);
    auto* left = new QVBoxLayout(GroupBox1);
    left->addWidget(AdvStringGrid1);

    GroupBox2 = new QGroupBox(QStringLiteral("权限列表"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    createChecks(GroupBox2);
    auto* checks = new QGridLayout(GroupBox2);
    // Fills downwards, nine boxes to a column: flag 9 lands at row 8, column 0, flag 10 at row 0,
    // column 1, and flag 17 at row 7, column 1.
    for (int flag = 1; flag <= 17; ++flag)
        checks->addWidget(checkBox(flag), (flag - 1) % 9, (flag - 1) / 9);

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("新增"));
    BitBtn2 = button("BitBtn2", QStringLiteral("修改"));
    BitBtn3 = button("BitBtn3", QStringLiteral("删除"));
    BitBtn4 = button("BitBtn4", QStringLiteral("退出"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4})
        buttons->addWidget(b);
    buttons->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(GroupBox1);
    top->addWidget(GroupBox2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    // The signal carries the row and column, but the slot takes no arguments and works from the
    // table's current row.
    connect(AdvStringGrid1, &QTableWidget::cellDoubleClicked, this, &Tcaozuorenyuan::AdvStringGrid1DblClick);
    connect(BitBtn1, &QPushButton::clicked, this, &Tcaozuorenyuan::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tcaozuorenyuan::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tcaozuorenyuan::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tcaozuorenyuan::BitBtn4Click);
}

// The list is read again whenever the window comes into view: shown, resized, brought to the
// front in the work area, or uncovered by the edit dialog. Not on every paint, since Qt paints
// the window for its own child updates too and the selection would keep jumping back.
void Tcaozuorenyuan::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The MDI frame becomes the parent only once the window has been put in the work area, so it
    // is looked for here and not in the constructor. The flag keeps repeated shows from connecting
    // twice, which would read the list twice per activation; without a frame it stays false and
    // the next show tries again.
    if (!m_watchingFrame) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            m_watchingFrame = true;
            connect(frame, &QMdiSubWindow::windowStateChanged, this,
                    [this](Qt::WindowStates before, Qt::WindowStates now) {
                        // Only the change from inactive to active counts. Maximising a window that
                        // is already active has the flag in both states and causes no refresh from
                        // here.
                        if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
                            FormPaint();
                    });
        }
    }
    FormPaint();
}

void Tcaozuorenyuan::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Resizes that arrive while the window is hidden need no database read, because showEvent
    // refreshes anyway.
    if (isVisible())
        FormPaint();
}

// An earlier selection is not kept: after a successful read the first row is current again. If the
// read fails, the table stays empty and the check boxes keep their previous ticks.
void Tcaozuorenyuan::FormPaint() {
    AdvStringGrid1->clearContents();
    AdvStringGrid1->setRowCount(0);
    QString error;
    const std::optional<QList<Operator>> operators = OperatorStore::all(DM1->ADOConnection1, &error);
    if (!operators) {
        Dialogs::standardError(this, error);
        return;
    }
    AdvStringGrid1->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("姓名")});
    AdvStringGrid1->setRowCount(operators->size());
    int row = 0;
    for (const Operator& op : *operators) {
        const QString cells[2] = {op.number, op.name};
        for (int column = 0; column < 2; ++column) {
            // setItem hands the item over to the table, which deletes it when the contents are
            // cleared or the rows removed.
            auto* item = new QTableWidgetItem(cells[column]);
            item->setTextAlignment(Qt::AlignCenter);
            AdvStringGrid1->setItem(row, column, item);
        }
        ++row;
    }
    // With no operators there is no current row, so selectedCell returns an empty string and the
    // lookup below runs with that.
    if (AdvStringGrid1->rowCount() > 0)
        AdvStringGrid1->setCurrentCell(0, 0);
    showSelectedFlags();
}

// Returns an empty string both when no row is current and when the cell holds no item.
QString Tcaozuorenyuan::selectedCell(int column) const {
    const int row = AdvStringGrid1->currentRow();
    if (row < 0)
        return {};
    QTableWidgetItem* item = AdvStringGrid1->item(row, column);
    return item ? item->text() : QString();
}

void Tcaozuorenyuan::showSelectedFlags() {
    QString error;
    const auto found = OperatorStore::find(DM1->ADOConnection1, selectedCell(0), &error);
    // The result has two levels. An empty outer value means the lookup failed and leaves the boxes
    // as they were; an empty inner one means no operator was found, and a default Permissions is
    // shown instead.
    if (!found) {
        Dialogs::standardError(this, error);
        return;
    }
    showPermissions(*found ? (*found)->permissions : Permissions());
}

void Tcaozuorenyuan::AdvStringGrid1DblClick() {
    showSelectedFlags();
}

void Tcaozuorenyuan::BitBtn1Click() {
    emit addOperatorRequested();
}

void Tcaozuorenyuan::BitBtn2Click() {
    if (AdvStringGrid1->currentRow() < 0 || !xiugaicaozuoyuan)
        return;
    const QString number = selectedCell(0);
    xiugaicaozuoyuan->editedNumber = number;
    // Compared as text, so the leading zeros count. This operator is turned away before the dialog
    // opens.
    if (number == QStringLiteral("0001")) {
        Dialogs::error(this,
                       QStringLiteral("对不起！系统管理员的信息不能修改！如要修改密码，请点击“密码修改”！"));
        return;
    }
    // exec blocks until the dialog closes. Its result is not looked at, so the list is read again
    // after a cancelled edit too.
    xiugaicaozuoyuan->exec();
    // The dialog covered the list; read it again as it comes back into view.
    FormPaint();
}

void Tcaozuorenyuan::BitBtn3Click() {
    if (AdvStringGrid1->currentRow() < 0)
        return;
    // Kept in a local variable before any prompt opens. Should the window be activated meanwhile
    // and FormPaint move the selection back to the first row, the deletion still applies to the
    // operator chosen at the click.
    const QString number = selectedCell(0);
    if (OperatorStore::isProtectedAdministrator(number, selectedCell(1))) {
        Dialogs::error(this, QStringLiteral("对不起！系统管理员不能删除！"));
        return;
    }
    // Any answer other than Ok ends here with nothing removed.
    if (Dialogs::message(this, QStringLiteral("删除记录"), QStringLiteral("确实删除记录？该操作不可恢复！"),
                         Dialogs::Icon::Question, Dialogs::Buttons::OkCancel, {},
                         Dialogs::Default::Reject) != Dialogs::Result::Ok)
        return;
    const OperatorResult removed = OperatorStore::remove(DM1->ADOConnection1, number);
    if (!removed.ok) {
        Dialogs::standardError(this, removed.error);
        return;
    }
    Dialogs::information(this, QStringLiteral("删除操作人员成功！"));
    FormPaint();
}

void Tcaozuorenyuan::BitBtn4Click() {
    closeChildWindow(this);
}

} // namespace sd
