/*
 * Shows the customer list with a search, an export and buttons to add, edit and delete. The rows
 * live in DM1's shared ADOQuery3, and every action works on that query or its current row, so code
 * elsewhere that reopens it changes this list too. The full list and a search result replace each
 * other in it. Adding and editing happen in two global dialogs, which are tested for null before
 * use.
 */
#include "gui/masterdata/Tkehu.h"

#include "core/data/CustomerSearch.h"
#include "core/data/DM1.h"
#include "core/masterdata/CustomerStore.h"
#include "gui/masterdata/Txinzengkehu.h"
#include "gui/masterdata/Txiugaikehu.h"
#include "gui/reports/ExportGridToFile.h"
#include "gui/ui/ChildWindow.h"
#include "gui/ui/DBGrid.h"
#include "gui/ui/FirstShow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace sd {

namespace {

// The columns the search box offers, in its order; the box's index picks from this list only.
const QStringList kSearchColumns = {QStringLiteral("客户名称"), QStringLiteral("地址"),
                                    QStringLiteral("电话"), QStringLiteral("手机")};

} // namespace

Tkehu::Tkehu(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("kehu"));
    setWindowTitle(QStringLiteral("客户档案"));
    setProperty("mdiPosition", QPoint(0, 0));
    new WorkAreaFrame(this);
    onFirstShow(this, [this] { FormShow(); });
    resize(1020, 604);

    GroupBox1 = new QGroupBox(QStringLiteral("操作导航"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    RzToolbar1 = new QToolBar(GroupBox1);
    RzToolbar1->setObjectName(QStringLiteral("RzToolbar1"));
    RzToolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Builds one toolbar button and connects it; the slot is passed as a member pointer so that
    // all of them get the same look and wiring.
    auto addButton = [this](const char* name, const QString& caption, QStyle::StandardPixmap icon,
                            void (Tkehu::*slot)()) {
        auto* b = new QToolButton(RzToolbar1);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, slot);
        RzToolbar1->addWidget(b);
        return b;
    };
    BtnNew = addButton("BtnNew", QStringLiteral("新增"), QStyle::SP_FileIcon, &Tkehu::BtnNewClick);
    BtnEdit =
        addButton("BtnEdit", QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView, &Tkehu::BtnEditClick);
    BtnDelete = addButton("BtnDelete", QStringLiteral("删除"), QStyle::SP_TrashIcon, &Tkehu::BtnDeleteClick);
    BtnRefresh =
        addButton("BtnRefresh", QStringLiteral("刷新"), QStyle::SP_BrowserReload, &Tkehu::BtnRefreshClick);
    BtnExit =
        addButton("BtnExit", QStringLiteral("退出"), QStyle::SP_DialogCloseButton, &Tkehu::BtnExitClick);
    auto* navLayout = new QHBoxLayout(GroupBox1);
    navLayout->addWidget(RzToolbar1);

    RzGroupBox1 = new QGroupBox(QStringLiteral("模糊查找"), this);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    ComboBox1 = new QComboBox(RzGroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false); // only the listed columns can ever be searched
    Label1 = new QLabel(QStringLiteral("包含"), RzGroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(RzGroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    BitBtn1 = new QPushButton(QStringLiteral("查找"), RzGroupBox1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("客户资料导出"), RzGroupBox1);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, &Tkehu::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tkehu::BitBtn2Click);
    auto* searchLayout = new QHBoxLayout(RzGroupBox1);
    searchLayout->addWidget(ComboBox1);
    searchLayout->addWidget(Label1);
    searchLayout->addWidget(Edit1, 1);
    searchLayout->addWidget(BitBtn1);
    searchLayout->addWidget(BitBtn2);

    GroupBox2 = new QGroupBox(QStringLiteral("客户档案列表"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    DBGridEh1 = new DBGrid(GroupBox2);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // Each entry gives the field, the caption and the width. Two captions differ from their
    // fields: 身份证号 is shown as 联系人 and 出生年 as 单位税号. Code that reads the query has to use the field
    // name, as BtnEditClick does.
    DBGridEh1->setColumns({
        {QStringLiteral("客户编号"), QStringLiteral("客户编号"), 55},
        {QStringLiteral("客户名称"), QStringLiteral("客户名称"), 140},
        {QStringLiteral("身份证号"), QStringLiteral("联系人"), 120},
        {QStringLiteral("电话"), QStringLiteral("电话"), 80},
        {QStringLiteral("手机"), QStringLiteral("手机"), 120},
        {QStringLiteral("地址"), QStringLiteral("地址"), 190},
        {QStringLiteral("出生年"), QStringLiteral("单位税号"), 90},
        {QStringLiteral("备注"), QStringLiteral("备注"), 100},
        {QStringLiteral("起用日期"), QStringLiteral("起用日期"), 70},
    });
    DBGridEh1->setDataSource(DM1->DataSource3);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setAutoFitColWidths(true);
    DBGridEh1->setHint(QStringLiteral("单击列头可实现排序"));
    auto* gridLayout = new QVBoxLayout(GroupBox2);
    gridLayout->addWidget(DBGridEh1);

    SaveDialog1 = makeExportSaveDialog();

    auto* top = new QHBoxLayout;
    top->addWidget(GroupBox1);
    top->addWidget(RzGroupBox1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(GroupBox2, 1);
}

void Tkehu::openAll() {
    QString error;
    if (!DM1->ADOQuery3->openTable(allCustomers(), &error))
        Dialogs::standardError(this, error);
}

// Guards the actions that need a customer: edit, delete and export. An open query without a
// current row counts as having none.
bool Tkehu::hasRows() const {
    return DM1->ADOQuery3->isOpen() && DM1->ADOQuery3->currentRow() >= 0;
}

// The box is filled straight from kSearchColumns, so its index is also the index into that list,
// which BitBtn1Click depends on. Clearing it first keeps the entries from doubling if this runs
// again.
void Tkehu::FormShow() {
    openAll();
    ComboBox1->clear();
    ComboBox1->addItems(kSearchColumns);
    ComboBox1->setCurrentIndex(0);
    Edit1->clear();
}

// The same dialog object serves each new customer; while it does not exist the button does
// nothing.
void Tkehu::BtnNewClick() {
    if (xinzengkehu)
        xinzengkehu->exec();
}

void Tkehu::BtnEditClick() {
    Query* q = DM1->ADOQuery3;
    if (!hasRows() || !xiugaikehu)
        return;
    QString error;
    // The date is converted before the dialog is touched. A stored value that cannot be read as a
    // date ends the edit with a message, instead of opening a form whose date is not the
    // customer's.
    std::optional<QDate> date = parseCustomerDate(q->fieldText(QStringLiteral("起用日期")), &error);
    if (!date) {
        Dialogs::standardError(this, error);
        return;
    }
    CustomerRecord c;
    c.number = q->fieldText(QStringLiteral("客户编号"));
    c.name = q->fieldText(QStringLiteral("客户名称"));
    c.address = q->fieldText(QStringLiteral("地址"));
    c.phone = q->fieldText(QStringLiteral("电话"));
    c.mobile = q->fieldText(QStringLiteral("手机"));
    // The contact is kept in the field 身份证号 and, below, the tax number in 出生年; asking for the
    // captions shown in the grid would miss both.
    c.contact = q->fieldText(QStringLiteral("身份证号"));
    c.taxNumber = q->fieldText(QStringLiteral("出生年"));
    c.startDate = *date;
    c.remark = q->fieldText(QStringLiteral("备注"));
    // The record and the shown row are taken from the same current row and set before exec.
    // Opening the dialog runs its FormShow, so that method must not clear what is set here.
    xiugaikehu->setRecord(c);
    xiugaikehu->setShownRow(q->shownRow());
    if (xiugaikehu->exec() == QDialog::Accepted)
        q->reloadCurrent(); // the list shows what was saved, and a second edit starts from it
}

void Tkehu::BtnDeleteClick() {
    if (!hasRows())
        return;
    // Refusing is the default answer, so pressing Enter by habit does not delete the customer.
    if (!Dialogs::question(this, QStringLiteral("确实要删除该客户档案吗？注意：该操作不可恢复！"),
                           QStringLiteral("系统提示"), Dialogs::Default::Reject))
        return;
    QString error;
    if (!DM1->ADOQuery3->deleteCurrent(&error))
        Dialogs::standardError(this, error);
}

// Brings back the full list after a search; the search text and the chosen column stay as they
// are.
void Tkehu::BtnRefreshClick() {
    openAll();
}

void Tkehu::BtnExitClick() {
    closeChildWindow(this);
}

void Tkehu::BitBtn1Click() {
    int index = ComboBox1->currentIndex();
    // The index is -1 while the box is empty. The check also keeps the lookup below inside the
    // list, so a column name can only be one of the four entries there.
    if (index < 0 || index >= kSearchColumns.size())
        return;
    QString error;
    // The result replaces the rows of the shared query, so editing, deleting and exporting then
    // work on the matches.
    if (!openCustomersContaining(DM1->ADOQuery3, kSearchColumns[index], Edit1->text(), false, &error))
        Dialogs::standardError(this, error);
}

void Tkehu::BitBtn2Click() {
    // Without a current row the export is skipped silently.
    if (!hasRows())
        return;
    // The query is handed over as it stands: after a search it holds the matches, after a refresh
    // the whole customer list.
    ExportGridToFile(DBGridEh1, SaveDialog1, QStringLiteral("file1"), DM1->ADOQuery3, ExportMessage::A, this);
}

} // namespace sd
