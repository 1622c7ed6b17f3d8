/*
 * Finds stored records for correction: it lists them from one table, narrows them by customer
 * data, and opens, prints or deletes the current one. A derived window supplies the table,
 * captions, columns and some button names in Setup, and reaches those buttons by name to connect
 * them. Exact lookups and picks from the floating list both end in listRecords, which reopens the
 * query behind the grid. Double click, receipt and deletion then act on that query's current row,
 * so the grid and these commands share one cursor. FormShow puts the window into its starting
 * state and lists all records.
 */
#include "gui/transactions/RecordCorrectionWindow.h"

#include "core/data/CustomerSearch.h"
#include "core/data/DM1.h"
#include "gui/print/ReceiptSlip.h"
#include "gui/transactions/RecordEditDialog.h"
#include "gui/ui/ChildWindow.h"
#include "gui/ui/CustomerPickList.h"
#include "gui/ui/Dialogs.h"
#include "gui/ui/EnterChain.h"
#include "gui/ui/FirstShow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace sd {

namespace {
// The columns the search may name, in the order ComboBox1 offers them.
const QStringList kSearchColumns = {QStringLiteral("客户名称"), QStringLiteral("地址"),
                                    QStringLiteral("电话"), QStringLiteral("手机"),
                                    QStringLiteral("客户编号")};
} // namespace

// Builds the window from the Setup, which is copied into m_setup because the slots need its kind,
// data source and dialog function long after construction. The buttons named by Setup for number,
// name, phone, address, search and delete are created here but not connected; the derived class
// gets them with button() and joins them to lookup(), search() and deleteRecord().
RecordCorrectionWindow::RecordCorrectionWindow(const char* objectName, const Setup& setup, QWidget* parent)
    : QWidget(parent), m_setup(setup) {
    setObjectName(QString::fromLatin1(objectName));
    setProperty("mdiPosition", QPoint(50, 0));
    new WorkAreaFrame(this);
    onFirstShow(this, [this] { FormShow(); });
    resize(932, 603);

    auto makeEdit = [this](const char* name, const QString& hint = {}) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        if (!hint.isEmpty())
            edit->setToolTip(hint);
        return edit;
    };

    GroupBox1 = new QGroupBox(QStringLiteral("输入检索条件"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Edit4 = makeEdit("Edit4", QStringLiteral("输入客户编号后请回车"));
    Edit1 = makeEdit("Edit1", QStringLiteral("输入客户名称后请回车"));
    Edit3 = makeEdit("Edit3", QStringLiteral("输入电话后请回车"));
    Edit6 = makeEdit("Edit6");
    Edit2 = makeEdit("Edit2");
    // The object names come from Setup and must differ from each other and from the fixed names
    // used here, since button() finds a button by its name alone.
    QPushButton* numberButton = makeButton(setup.numberButton, QStringLiteral("确定"));
    QPushButton* nameButton = makeButton(setup.nameButton, QStringLiteral("确定"));
    QPushButton* phoneButton = makeButton(setup.phoneButton, QStringLiteral("确定"));
    BitBtn11 = makeButton("BitBtn11", QStringLiteral("确定"));
    QPushButton* addressButton = makeButton(setup.addressButton, QStringLiteral("确定"));
    auto* criteria = new QGridLayout(GroupBox1);
    // The position in this list is also the grid row, so reordering the entries reorders the
    // criteria on screen. Each edit stays paired with the button that searches by it.
    const QList<std::tuple<QString, QLineEdit*, QPushButton*>> rows = {
        {QStringLiteral("客户编号"), Edit4, numberButton},
        {QStringLiteral("客户名称"), Edit1, nameButton},
        {QStringLiteral("电话"), Edit3, phoneButton},
        {QStringLiteral("手机"), Edit6, BitBtn11},
        {QStringLiteral("地址"), Edit2, addressButton}};
    auto* enter = new EnterChain(this);
    for (int i = 0; i < rows.size(); ++i) {
        const auto& [caption, edit, btn] = rows[i];
        criteria->addWidget(new QLabel(caption, GroupBox1), i, 0, Qt::AlignRight | Qt::AlignVCenter);
        criteria->addWidget(edit, i, 1);
        criteria->addWidget(btn, i, 2);
        btn->setFixedWidth(48);
        // The button pointer is copied into the lambda under its own name, because a structured
        // binding cannot be captured plainly before C++20 and btn ends with the loop pass. Enter
        // clicks the button, so key and mouse take the same path.
        enter->onEnter(edit, [b = btn] { b->click(); });
    }
    criteria->setColumnMinimumWidth(1, 220);

    GroupBox4 = new QGroupBox(QStringLiteral("模糊查找"), this);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    // A drop-down list: only the five columns can be chosen.
    ComboBox1 = new QComboBox(GroupBox4);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    Label8 = new QLabel(QStringLiteral("包含"), GroupBox4);
    Label8->setObjectName(QStringLiteral("Label8"));
    Edit5 = new QLineEdit(GroupBox4);
    Edit5->setObjectName(QStringLiteral("Edit5"));
    QPushButton* searchButton = makeButton(setup.searchButton, QStringLiteral("查找"));
    auto* searchRow = new QHBoxLayout(GroupBox4);
    searchRow->addWidget(ComboBox1);
    searchRow->addWidget(Label8);
    searchRow->addWidget(Edit5, 1);
    searchRow->addWidget(searchButton);

    BitBtn4 = makeButton("BitBtn4", setup.showAllCaption);
    BitBtn10 = makeButton("BitBtn10", QStringLiteral("刷新"));
    QPushButton* deleteButton = makeButton(setup.deleteButton, QStringLiteral("删除记录"));
    BitBtn2 = makeButton("BitBtn2", QStringLiteral("退出"));
    BtnReceipt = makeButton("BtnReceipt", QStringLiteral("打印单据"));
    auto* commands = new QGridLayout;
    commands->addWidget(BitBtn4, 0, 0, 1, 2);
    commands->addWidget(BitBtn10, 1, 0);
    commands->addWidget(deleteButton, 1, 1);
    commands->addWidget(BtnReceipt, 2, 0);
    commands->addWidget(BitBtn2, 2, 1);

    m_right = new QWidget(this);
    auto* right = new QVBoxLayout(m_right);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(GroupBox4);
    right->addLayout(commands);
    right->addStretch();

    m_top = new QWidget(this);
    auto* top = new QHBoxLayout(m_top);
    top->setContentsMargins(0, 0, 0, 0);
    // Both boxes were created as children of the window and move into m_top here. The pick list is
    // later placed by m_top and m_right, so these two containers have to exist before
    // placePickList() runs.
    GroupBox1->setParent(m_top);
    m_right->setParent(m_top);
    top->addWidget(GroupBox1);
    top->addWidget(m_right, 1);

    GroupBox3 = new QGroupBox(setup.listCaption, this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    DBGridEh1 = new DBGrid(GroupBox3);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // The grid shows whatever query setup.records holds. Later code reopens that query and never
    // hands the grid a new source.
    DBGridEh1->setDataSource(setup.records);
    DBGridEh1->setColumns(setup.columns);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setAutoFitColWidths(true);
    DBGridEh1->setHint(QStringLiteral("请双击需要修改的记录"));
    auto* listLayout = new QVBoxLayout(GroupBox3);
    listLayout->addWidget(DBGridEh1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_top);
    layout->addWidget(GroupBox3, 1);

    // Laid over the right part of the criteria, hidden until a column search.
    const FloatingPickList pick =
        buildFloatingPickList(this, QStringLiteral("GroupBox5"), QStringLiteral("DBGridEh4"));
    GroupBox5 = pick.box;
    DBGridEh4 = pick.grid;
    BitBtn8 = pick.hide;
    // The pick list floats outside the layouts, so no layout moves it; the callback lets its
    // position be worked out again.
    keepPickListPlaced(this, [this] { placePickList(); });

    connect(BitBtn4, &QPushButton::clicked, this, &RecordCorrectionWindow::BitBtn4Click);
    connect(BitBtn10, &QPushButton::clicked, this, &RecordCorrectionWindow::BitBtn10Click);
    connect(BitBtn11, &QPushButton::clicked, this, &RecordCorrectionWindow::BitBtn11Click);
    connect(BitBtn8, &QPushButton::clicked, this, &RecordCorrectionWindow::BitBtn8Click);
    connect(BitBtn2, &QPushButton::clicked, this, &RecordCorrectionWindow::BitBtn2Click);
    connect(BtnReceipt, &QPushButton::clicked, this, &RecordCorrectionWindow::BtnReceiptClick);
    connect(DBGridEh1, &DBGrid::doubleClicked, this, &RecordCorrectionWindow::DBGridEh1DblClick);
    connect(DBGridEh4, &DBGrid::doubleClicked, this, &RecordCorrectionWindow::DBGridEh4DblClick);
}

QPushButton* RecordCorrectionWindow::makeButton(const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// The search goes through all descendants, so a button is found although the layouts have moved it
// into a group box. An unknown name gives null.
QPushButton* RecordCorrectionWindow::button(const char* name) const {
    return findChild<QPushButton*>(QString::fromLatin1(name));
}

void RecordCorrectionWindow::placePickList() {
    placePickListOver(GroupBox5, m_top, m_right);
}

// Resets the criteria and then lists all records. The combo box is emptied before it is filled,
// otherwise a second call would offer the five columns twice.
void RecordCorrectionWindow::FormShow() {
    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6})
        edit->clear();
    GroupBox5->hide();
    ComboBox1->clear();
    ComboBox1->addItems(kSearchColumns);
    ComboBox1->setCurrentIndex(0);
    BitBtn4Click();
}

// Each listing of this window ends here. Without a query the grid keeps what it showed; a failed
// open is reported in the standard error box.
void RecordCorrectionWindow::listRecords(const std::optional<TableQuery>& records) {
    if (!records)
        return;
    QString error;
    if (!m_setup.records->query()->openTable(*records, &error))
        Dialogs::standardError(this, error);
}

void RecordCorrectionWindow::BitBtn4Click() {
    listRecords(allRecords(m_setup.kind));
}

// Refreshing reads all records again, so a list narrowed by a lookup becomes the full list, while
// the typed criteria stay in their boxes.
void RecordCorrectionWindow::BitBtn10Click() {
    BitBtn4Click();
}

void RecordCorrectionWindow::BitBtn11Click() {
    lookup(QStringLiteral("手机"), Edit6);
}

void RecordCorrectionWindow::BitBtn8Click() {
    GroupBox5->hide();
}

void RecordCorrectionWindow::BitBtn2Click() {
    closeChildWindow(this);
}

// Prints from the current row of the list. An empty list, or an id that does not convert to a
// whole number, ends the command without a message.
void RecordCorrectionWindow::BtnReceiptClick() {
    Query* records = m_setup.records->query();
    if (records->isEmpty())
        return;
    bool ok = false;
    const qint64 id = records->fieldValue(QStringLiteral("id")).toLongLong(&ok);
    if (ok)
        previewReceipt(this, m_setup.kind, id);
}

// Fills the other boxes from the customer found and then lists the records stored under the typed
// value. An empty customer number stops at once, while the other columns are looked up even with
// empty text. When the lookup itself fails, boxes and list stay as they were.
void RecordCorrectionWindow::lookup(const QString& column, QLineEdit* edit) {
    const QString text = edit->text();
    if (edit == Edit4 && text.isEmpty())
        return;
    Query* scratch = DM1->ADOall;
    QString error;
    if (!lookupCustomerExact(scratch, column, text, &error)) {
        Dialogs::standardError(this, error);
        return;
    }
    const QList<QPair<QLineEdit*, QString>> fields = {{Edit1, QStringLiteral("客户名称")},
                                                      {Edit2, QStringLiteral("地址")},
                                                      {Edit3, QStringLiteral("电话")},
                                                      {Edit4, QStringLiteral("客户编号")},
                                                      {Edit6, QStringLiteral("手机")}};
    const bool found = !scratch->isEmpty();
    if (!found)
        Dialogs::error(this, QStringLiteral("此客户档案信息不存在！"));
    // The box searched by keeps its text. A phone lookup without a match therefore empties name,
    // address, number and mobile but leaves the phone, whose value still selects the records
    // listed next.
    for (const auto& [field, name] : fields) {
        if (field != edit)
            field->setText(found ? scratch->fieldText(name) : QString());
    }
    // The records stored under the typed value, also when no such customer exists any more.
    listRecords(customerRecords(m_setup.kind, column, text));
}

// The combo box index is used directly as the position in kSearchColumns, which works because
// FormShow adds the names in that order. An index of -1, as in an empty combo box, is turned away.
// The box is placed before the results are shown in it.
void RecordCorrectionWindow::search() {
    const int index = ComboBox1->currentIndex();
    if (index < 0 || index >= kSearchColumns.size())
        return;
    placePickList();
    showCustomerPickList(this, kSearchColumns[index], Edit5->text(), false, GroupBox5, DBGridEh4);
}

// The boxes must be filled first, because the listing reads the name back from Edit1. It goes by
// name alone, so records of two customers with the same name appear together.
void RecordCorrectionWindow::DBGridEh4DblClick() {
    fillFromPickedCustomer({{Edit1, QStringLiteral("客户名称")},
                            {Edit2, QStringLiteral("地址")},
                            {Edit3, QStringLiteral("电话")},
                            {Edit4, QStringLiteral("客户编号")},
                            {Edit6, QStringLiteral("手机")}});
    GroupBox5->hide();
    listRecords(customerRecords(m_setup.kind, QStringLiteral("客户名称"), Edit1->text()));
}

// Opens the edit dialog on the current row and reloads that row after a save. openRecord() refuses
// a row with an unreadable date, and the chained conditions then skip exec(), so no dialog with
// stale fields appears.
void RecordCorrectionWindow::DBGridEh1DblClick() {
    Query* records = m_setup.records->query();
    if (records->isEmpty())
        return;
    RecordEditDialog* dialog = m_setup.dialog();
    if (dialog && dialog->openRecord(records) && dialog->exec() == QDialog::Accepted)
        records->reloadCurrent(); // a second correction starts from what the first one saved
}

// Deletion cannot be undone, so the question has refusal as its default answer. An empty list asks
// nothing.
void RecordCorrectionWindow::deleteRecord() {
    Query* records = m_setup.records->query();
    if (records->isEmpty())
        return;
    if (!Dialogs::question(this, QStringLiteral("确实要删除该记录吗？注意：该操作不可恢复！"),
                           QStringLiteral("系统提示"), Dialogs::Default::Reject))
        return;
    QString error;
    if (!deleteCurrentRecord(records, m_setup.kind, &error))
        Dialogs::standardError(this, error);
}

} // namespace sd
