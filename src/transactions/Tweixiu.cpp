/*
 * Builds the repair entry window and takes one repair from customer lookup to saving. As in the
 * sale window, Enter in a customer field starts a lookup through m_lookup, which fills the shared
 * edits. Moving into Edit4 then suggests the serial number of that customer's sale, and Edit4 is
 * copied on into Edit8, whose text is the one saved. The repair items are ticked in a list loaded
 * by FormShow(), so that must run before an entry can be saved. BitBtn2Click() gathers all this
 * into a RepairEntry for saveRepair() and resets the window when it succeeds.
 */
#include "transactions/Tweixiu.h"

#include "data/CustomerSearch.h"
#include "data/DM1.h"
#include "masterdata/LookupTables.h"
#include "security/CurrentOperator.h"
#include "transactions/CustomerLookup.h"
#include "transactions/EntryForm.h"
#include "transactions/EntryStore.h"
#include "transactions/OwedLabel.h"
#include "transactions/PaymentRadioGroup.h"
#include "ui/AmountFilter.h"
#include "ui/ChildWindow.h"
#include "ui/DBGrid.h"
#include "ui/Dialogs.h"
#include "ui/EnterChain.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace sd {

namespace {
// Loading and storing must use the same key, or the payment choice would not come back the next
// time the window is opened.
const QString kPreselectionKey = QStringLiteral("维修付款");
} // namespace

// Widgets come first, then the tab chain, lookup and Enter chain that hold pointers to them, and
// the connections last, so no slot can run on a field that does not exist yet.
Tweixiu::Tweixiu(QWidget* parent) : EntryWindow(parent) {
    setObjectName(QStringLiteral("weixiu"));
    setWindowTitle(QStringLiteral("维修录入"));
    setProperty("mdiPosition", QPoint(280, 0));
    setEntryFormFont(this);
    limitFrameButtons(this);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 4, 624, 470);
    EntryFormBuilder b(GroupBox1);

    Edit6 = b.row(0, "Edit6", QStringLiteral("客户编号"));
    Edit1 = b.row(1, "Edit1", QStringLiteral("客户名称"));
    Edit9 = b.row(2, "Edit9", QStringLiteral("联系人"), kReadOnly);
    Edit3 = b.row(3, "Edit3", QStringLiteral("电话"));
    Edit7 = b.row(4, "Edit7", QStringLiteral("手机"));
    // The address can be typed over here, while the sale window only displays it; contact and tax
    // number are read-only in both.
    Edit2 = b.row(5, "Edit2", QStringLiteral("地址"), kEditable, 300);
    Edit10 = b.row(6, "Edit10", QStringLiteral("单位税号"), kReadOnly);
    Edit4 = b.row(7, "Edit4", QStringLiteral("主机序列号"));
    Edit8 = b.row(8, "Edit8", QStringLiteral("更换主机\n新序列号"));
    Edit5 = b.row(9, "Edit5", QStringLiteral("维修费"));
    DateTimePicker1 = b.dateRow(10, "DateTimePicker1", QStringLiteral("维修日期"));
    // Takes rows 11 and 12, so the invoice number continues at row 13.
    Memo1 = b.memoRow(11, "Memo1", QStringLiteral("备注"), 2, 200);
    Edit11 = b.row(13, "Edit11", QStringLiteral("发票号码"));
    Edit12 = b.row(14, "Edit12", QStringLiteral("利润"), kEditable, 100);
    b.unitLabel(Edit12);

    Edit6->setToolTip(QStringLiteral("输入客户编号后请回车"));
    Edit1->setToolTip(QStringLiteral("输入客户名称后请回车"));
    Edit3->setToolTip(QStringLiteral("输入电话后请回车"));
    Edit7->setToolTip(QStringLiteral("输入手机号后请回车"));
    Label18 = b.enterMark(0, "Label18");
    Label19 = b.enterMark(1, "Label19");
    Label20 = b.enterMark(3, "Label20");
    Label21 = b.enterMark(4, "Label21");
    BitBtn6 = b.sideButton(0, "BitBtn6", QStringLiteral("新增客户"));
    BitBtn1 = b.searchButton(1, "BitBtn1");
    BitBtn7 = b.searchButton(3, "BitBtn7");
    BitBtn8 = b.searchButton(4, "BitBtn8");
    // Beside the read-only contact row, where nothing else stands.
    LabelOwed = new OwedLabel(GroupBox1);
    LabelOwed->setGeometry(EntryFormBuilder::kMarkLeft, EntryFormBuilder::rowTop(2), 188, 22);

    RzRadioGroup2 = new PaymentRadioGroup(GroupBox1);
    RzRadioGroup2->setObjectName(QStringLiteral("RzRadioGroup2"));
    RzRadioGroup2->setGeometry(300, EntryFormBuilder::rowTop(9) - 6, 150, 4 * EntryFormBuilder::kRowHeight);

    GroupBox3 = new QGroupBox(QStringLiteral("维修项目列表"), GroupBox1);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    // The item list fills the right side over the full height; the fields and the pick list have
    // to stay left of x = 464.
    GroupBox3->setGeometry(464, 14, 150, 444);
    ListView1 = new QTreeWidget(GroupBox3);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(1);
    ListView1->setHeaderLabels({QStringLiteral("维修项目")});
    ListView1->setColumnWidth(0, 100);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    (new QVBoxLayout(GroupBox3))->addWidget(ListView1);

    BitBtn2 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(190, 482, 90, 30);
    BitBtn3 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setGeometry(360, 482, 90, 30);

    // The pick list covers only the customer rows. It ends at 6 + 450 = 456, which is 8 pixels
    // short of the item list, so the ticks stay visible and usable while a customer is chosen.
    PickList pick = buildPickList(GroupBox1, QRect(6, 14, 450, EntryFormBuilder::rowTop(7) - 20));
    GroupBox2 = pick.box;
    DBGridEh2 = pick.grid;
    BitBtn4 = pick.close;
    BitBtn5 = pick.add;
    setFixedSize(640, 520);

    setTabChain(QList<QWidget*>{Edit6,
                                Edit1,
                                Edit3,
                                Edit7,
                                Edit9,
                                Edit10,
                                Edit2,
                                Edit4,
                                Edit8,
                                Edit5,
                                DateTimePicker1,
                                Memo1,
                                ListView1,
                                BitBtn1,
                                BitBtn6,
                                BitBtn7,
                                BitBtn8,
                                Edit11,
                                RzRadioGroup2->item(0),
                                RzRadioGroup2->item(1),
                                Edit12,
                                BitBtn2,
                                BitBtn3});

    AmountFilter::install(Edit5);
    AmountFilter::install(Edit12);

    CustomerLookup::Setup setup;
    // The order is fixed: number, name, contact, phone, mobile, address, tax number. The edit
    // names do not match those of the sale window, where the number is Edit7 and the mobile Edit8;
    // here they are Edit6 and Edit7.
    setup.edits = {Edit6, Edit1, Edit9, Edit3, Edit7, Edit2, Edit10};
    setup.saveButton = BitBtn2;
    setup.nextFocus = Edit4;
    setup.pickList = GroupBox2;
    setup.grid = DBGridEh2;
    setup.notFoundText = QStringLiteral("此客户不存在!");
    setup.notFoundCaption = QStringLiteral("提示！");
    setup.owed = LabelOwed;
    m_lookup = new CustomerLookup(this, setup);

    m_enter = new EnterChain(this);
    // Enter passes from the remark straight to the invoice number, so the item list is reached
    // only by mouse or Tab. The step from the profit to the save button is taken only while that
    // button is enabled.
    m_enter->onEnter(Edit6, [this] { Edit6KeyPress(); })
        .onEnter(Edit1, [this] { Edit1KeyPress(); })
        .onEnter(Edit3, [this] { Edit3KeyPress(); })
        .onEnter(Edit7, [this] { Edit7KeyPress(); })
        .chain(QList<QWidget*>{Edit4, Edit8, Edit5, DateTimePicker1, Memo1, Edit11, Edit12})
        .link(Edit12, BitBtn2, [this] { return BitBtn2->isEnabled(); })
        .onEnter(BitBtn2, [this] { BitBtn2->click(); });

    // textChanged also fires for setText() and clear(), so Edit8 follows a suggested or emptied
    // serial number as well as a typed one; textEdited would miss those.
    connect(Edit4, &QLineEdit::textChanged, this, &Tweixiu::Edit4Change);
    // This signal reports focus changes in the whole application, not just in this window, so
    // focusChanged() has to sort them out. The connection is kept for the destructor.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this,
                                [this](QWidget*, QWidget* now) { focusChanged(now); });
    connect(BitBtn1, &QPushButton::clicked, this, &Tweixiu::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tweixiu::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tweixiu::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tweixiu::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &Tweixiu::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &Tweixiu::BitBtn6Click);
    connect(BitBtn7, &QPushButton::clicked, this, &Tweixiu::BitBtn7Click);
    connect(BitBtn8, &QPushButton::clicked, this, &Tweixiu::BitBtn8Click);
    connect(m_lookup, &CustomerLookup::gridDoubleClicked, this, &Tweixiu::DBGridEh2DblClick);
}

// Qt would cut the connection only in the QObject base, when this class's own members are already
// gone.
Tweixiu::~Tweixiu() {
    // Deleting the fields moves the focus; this window must not hear of it any more.
    disconnect(m_focusConnection);
}

// The suggestion runs when the focus moves into Edit4 from another field of this window; the
// focus coming back with the window (after a message box or another window) is no entry.
void Tweixiu::focusChanged(QWidget* now) {
    // The focus is null when the application loses it, and a message box is a window of its own.
    // Both return here without touching m_lastFocus, so going from Edit4 to a message box and back
    // still finds Edit4 as the previous field.
    if (!now || !isAncestorOf(now))
        return;
    QWidget* previous = m_lastFocus;
    // Stored before Edit4Enter() runs, since that may open a message box; when the focus returns
    // from it, Edit4 already counts as the last field and the suggestion does not run again.
    m_lastFocus = now;
    if (now == Edit4 && previous != Edit4)
        Edit4Enter();
}

// Loading the items also drops earlier ticks, because the list is built anew; clearEntry() does
// not touch them.
void Tweixiu::FormShow() {
    RzRadioGroup2->loadPreselection(kPreselectionKey);
    loadRepairItems();
    clearEntry();
    LabelOwed->forget();
    DateTimePicker1->setDate(QDate::currentDate());
    GroupBox2->hide();
    BitBtn2->setEnabled(false);
    Edit6->setFocus();
}

// The window closes even if the choice cannot be stored; the user only sees the error.
void Tweixiu::FormClose() {
    QString error;
    if (!RzRadioGroup2->storePreselection(kPreselectionKey, &error))
        Dialogs::standardError(this, error);
}

// Empties the list before reading, so after a failure no items are left and BitBtn2Click() refuses
// to save for want of a tick.
void Tweixiu::loadRepairItems() {
    ListView1->clear();
    QStringList items;
    QString error;
    // The sd:: is needed: inside the class the plain name means this method, which hides the
    // function in the namespace.
    if (!sd::loadRepairItems(DM1->ADOall, &items, &error)) {
        Dialogs::standardError(this, error);
        return;
    }
    for (const QString& name : items) {
        auto* item = new QTreeWidgetItem(ListView1, {name});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Setting a state is what makes the check box appear; the flag alone only lets the user
        // change it.
        item->setCheckState(0, Qt::Unchecked);
    }
}

// Collects the names in list order, whatever order they were ticked in.
QStringList Tweixiu::tickedItems() const {
    QStringList ticked;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ListView1->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            ticked << item->text(0);
    }
    return ticked;
}

// Clearing Edit4 also empties Edit8 through Edit4Change(). Ticks, date and payment choice are not
// covered, so the callers handle what else must be reset.
void Tweixiu::clearEntry() {
    for (QLineEdit* edit :
         {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11, Edit12})
        edit->clear();
    Memo1->clear();
}

// Suggests the serial number for the customer in Edit6. Without a number there is nothing to look
// for and Edit4 keeps its text; a successful read replaces that text, and through Edit4Change()
// the one in Edit8 too.
void Tweixiu::Edit4Enter() {
    const QString number = Edit6->text();
    if (number.isEmpty())
        return;
    // Checked first because toLongLong() gives 0 for text that is no number, and the search would
    // then run for customer 0.
    if (QString problem = customerNumberError(number); !problem.isEmpty()) {
        Dialogs::standardError(this, problem);
        return;
    }
    QString serial;
    QString error;
    if (!loadSaleSerial(DM1->ADOall, number.toLongLong(), &serial, &error)) {
        Dialogs::standardError(this, error);
        return;
    }
    Edit4->setText(serial);
}

// The copy goes one way. With A100 in Edit4, Edit8 shows A100 too; typing B200 into Edit8 leaves
// Edit4 alone, but the next change in Edit4 overwrites B200.
void Tweixiu::Edit4Change() {
    Edit8->setText(Edit4->text());
}

void Tweixiu::BitBtn2Click() {
    // Trimmed in the fields themselves, so blanks alone count as missing and the saved name and
    // fee match what is shown.
    Edit1->setText(Edit1->text().trimmed());
    Edit5->setText(Edit5->text().trimmed());
    if (Edit1->text().isEmpty() || Edit5->text().isEmpty()) {
        Dialogs::error(this, QStringLiteral("信息不完整！"));
        return;
    }
    // The items are checked after name and fee, so only one message appears at a time; each return
    // leaves the entry as typed.
    const QStringList ticked = tickedItems();
    if (ticked.isEmpty()) {
        Dialogs::error(this, QStringLiteral("请选择维修项目！"));
        return;
    }
    // An empty profit is saved as 0 and the field shows it, even if saving then fails.
    if (Edit12->text().isEmpty())
        Edit12->setText(QStringLiteral("0"));

    RepairEntry repair;
    repair.customer = {Edit6->text(), Edit1->text(), Edit9->text(), Edit3->text(),
                       Edit7->text(), Edit2->text(), Edit10->text()};
    repair.items = repairItemsText(ticked);
    // Edit8 is saved, not Edit4. When the machine was not replaced both hold the same number,
    // thanks to Edit4Change(); otherwise the new one counts.
    repair.serial = Edit8->text();
    repair.fee = Edit5->text();
    repair.profit = Edit12->text();
    repair.invoiceNumber = Edit11->text();
    repair.remark = Memo1->toPlainText();
    repair.date = DateTimePicker1->date();
    repair.paid = RzRadioGroup2->isPaid();
    repair.operatorNumber = CurrentOperator().Number;

    EntryResult result = saveRepair(DM1->ADOConnection1, repair);
    // Fields and ticks are kept on failure, so the user can correct the entry and press save
    // again.
    if (!result.ok) {
        Dialogs::standardError(this, result.error);
        return;
    }
    Dialogs::information(this, QStringLiteral("维修资料录入成功！"));
    // From here on the customer number survives only in repair, which is where the owed label
    // takes it from.
    clearEntry();
    // What the customer owes now, until the next customer is looked up.
    LabelOwed->showCustomer(repair.customer.number);
    // The date goes back to today after each save, whereas the sale window keeps the chosen one.
    // The payment choice stays as it was.
    DateTimePicker1->setDate(QDate::currentDate());
    BitBtn2->setEnabled(false);
    Edit6->setFocus();
    // Ticks left standing would silently be saved with the next customer's repair.
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        ListView1->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
}

void Tweixiu::BitBtn3Click() {
    closeChildWindow(this);
}

// An empty number starts no lookup, so pressing Enter by accident leaves the entry as it is.
void Tweixiu::Edit6KeyPress() {
    if (Edit6->text().isEmpty())
        return;
    // Edit4 and Edit8 are on the clearing list, so one customer's serial numbers do not stay for
    // the next. Fee, invoice number, profit, remark and ticks are not on it and keep what was
    // entered.
    m_lookup->lookup({Edit6,
                      QStringLiteral("客户编号"),
                      {{Edit2, QStringLiteral("地址")},
                       {Edit1, QStringLiteral("客户名称")},
                       {Edit3, QStringLiteral("电话")},
                       {Edit7, QStringLiteral("手机")},
                       {Edit9, QStringLiteral("身份证号")},
                       {Edit10, QStringLiteral("出生年")}},
                      {Edit1, Edit3, Edit2, Edit4, Edit6, Edit7, Edit8, Edit9, Edit10}});
}

// Fills the number Edit6 from the found customer, which the serial number suggestion in
// Edit4Enter() depends on.
void Tweixiu::Edit1KeyPress() {
    m_lookup->lookup({Edit1,
                      QStringLiteral("客户名称"),
                      {{Edit2, QStringLiteral("地址")},
                       {Edit3, QStringLiteral("电话")},
                       {Edit6, QStringLiteral("客户编号")},
                       {Edit7, QStringLiteral("手机")},
                       {Edit9, QStringLiteral("身份证号")},
                       {Edit10, QStringLiteral("出生年")}},
                      {Edit1, Edit3, Edit2, Edit4, Edit6, Edit7, Edit8, Edit9, Edit10}});
}

// Name and number are both filled here, as the phone alone identifies neither on the form.
void Tweixiu::Edit3KeyPress() {
    m_lookup->lookup({Edit3,
                      QStringLiteral("电话"),
                      {{Edit2, QStringLiteral("地址")},
                       {Edit1, QStringLiteral("客户名称")},
                       {Edit6, QStringLiteral("客户编号")},
                       {Edit7, QStringLiteral("手机")},
                       {Edit9, QStringLiteral("身份证号")},
                       {Edit10, QStringLiteral("出生年")}},
                      {Edit1, Edit3, Edit2, Edit4, Edit6, Edit7, Edit8, Edit9, Edit10}});
}

// Same as the phone lookup, with Edit3 filled and Edit7 searched.
void Tweixiu::Edit7KeyPress() {
    m_lookup->lookup({Edit7,
                      QStringLiteral("手机"),
                      {{Edit2, QStringLiteral("地址")},
                       {Edit3, QStringLiteral("电话")},
                       {Edit1, QStringLiteral("客户名称")},
                       {Edit6, QStringLiteral("客户编号")},
                       {Edit9, QStringLiteral("身份证号")},
                       {Edit10, QStringLiteral("出生年")}},
                      {Edit1, Edit3, Edit2, Edit4, Edit6, Edit7, Edit8, Edit9, Edit10}});
}

// The column given to search() must belong to the field beside it; the pairs match those of the
// Enter lookups above.
void Tweixiu::BitBtn1Click() {
    m_lookup->search(QStringLiteral("客户名称"), Edit1);
}
void Tweixiu::BitBtn7Click() {
    m_lookup->search(QStringLiteral("电话"), Edit3);
}
void Tweixiu::BitBtn8Click() {
    m_lookup->search(QStringLiteral("手机"), Edit7);
}
void Tweixiu::BitBtn4Click() {
    m_lookup->hidePickList();
}
// Clicks the window's own button rather than opening the dialog itself, so both buttons keep doing
// the same thing.
void Tweixiu::BitBtn5Click() {
    BitBtn6->click();
}
void Tweixiu::BitBtn6Click() {
    showAddCustomerDialog();
}
// Runs on the lookup's signal, not the grid's own, and hands the choice straight back to it.
void Tweixiu::DBGridEh2DblClick() {
    m_lookup->pick();
}

} // namespace sd
