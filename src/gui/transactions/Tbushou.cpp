/*
 * Lists unpaid amounts, lets the user tick some of them, and records the ticked ones as collected.
 * Searches and the show-all command pass a read function to fillList, which puts its result into
 * ArrearsListModel and remembers the function in m_read. When the MDI frame becomes active again,
 * rereadList calls that function once more and carries the ticks over by entry id. The model keeps
 * entries and ticks in two vectors of equal length, and both the sum and the collection are worked
 * out from them. After each change of the list the column widths and the owed label need renewing,
 * which the fill functions do.
 */
#include "gui/transactions/Tbushou.h"

#include "core/data/CustomerSearch.h"
#include "core/data/DM1.h"
#include "core/security/CurrentOperator.h"
#include "gui/transactions/OwedLabel.h"
#include "gui/ui/ChildWindow.h"
#include "gui/ui/ColumnFit.h"
#include "gui/ui/CustomerPickList.h"
#include "gui/ui/DBGrid.h"
#include "gui/ui/Dialogs.h"
#include "gui/ui/EnterChain.h"
#include "gui/ui/FirstShow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSet>
#include <QShowEvent>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

namespace sd {

namespace {

// ComboBox1 is filled from this list, and BitBtn12Click uses its index to get the column name
// back, so both rely on the same order.
const QStringList kSearchColumns = {QStringLiteral("客户名称"), QStringLiteral("地址"),
                                    QStringLiteral("电话"), QStringLiteral("手机"),
                                    QStringLiteral("客户编号")};

// The fixed part of one list column. The width is the designed one in pixels, from which
// fitListColumns() starts.
struct ListColumn {
    QString caption;
    int width;
    bool text = false; // names, addresses, remarks: cut first
};
// The order is tied to the case numbers in ArrearsListModel::text(), and column 0 also carries the
// check box. A column moved or added here needs the same change there.
const QList<ListColumn> kListColumns = {{QStringLiteral("ID"), 40},
                                        {QStringLiteral("客户编号"), 65},
                                        {QStringLiteral("客户名称"), 95, true},
                                        {QStringLiteral("地址"), 190, true},
                                        {QStringLiteral("电话"), 80},
                                        {QStringLiteral("手机"), 90},
                                        {QStringLiteral("主机序列号"), 80},
                                        {QStringLiteral("应付金额"), 64},
                                        {QStringLiteral("日期"), 95},
                                        {QStringLiteral("备注"), 140, true},
                                        {QStringLiteral("经手人"), 60}};

} // namespace

// ---- the list ----

void ArrearsListModel::setEntries(std::vector<ArrearsEntry> entries) {
    // Replaces the whole list and drops all ticks. Both vectors change between the begin and end
    // of the reset, so a view never sees them with different lengths, which would make
    // m_ticked[row] run past its end.
    beginResetModel();
    // After the swap the parameter holds the old entries, and these are what the size test below
    // looks at. A shorter old list is simply freed on return.
    std::swap(m_entries, entries);
    m_ticked.assign(m_entries.size(), 0);
    endResetModel();
    // Freeing the texts of every entry of a long list takes milliseconds the window need not wait
    // for: they are freed once the click is answered. (Not on another thread: freeing memory the
    // window's thread allocated contends with that thread's own allocations, and made the next
    // statement up to ten times slower.)
    if (entries.size() >= 1024) {
        // The shared pointer lets the queued lambda be copied without copying the entries. The
        // queued connection runs it from the event loop, after the current handler has returned.
        auto old = std::make_shared<std::vector<ArrearsEntry>>(std::move(entries));
        QMetaObject::invokeMethod(
            this, [old] { old->clear(); }, Qt::QueuedConnection);
    }
}

void ArrearsListModel::clear() {
    setEntries({});
}

// Sets all ticks and sends one signal for the whole of column 0 instead of one per row. An empty
// list returns early, since its last row would be -1 and give an invalid index.
void ArrearsListModel::setAllTicked(bool ticked) {
    if (m_entries.empty())
        return;
    m_ticked.assign(m_entries.size(), ticked ? 1 : 0);
    emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

// Goes through setData(), so the view hears of the change just as it does after a mouse click on
// the box. A row outside the list is ignored.
void ArrearsListModel::toggleTick(int row) {
    if (row >= 0 && row < rowCount())
        setData(index(row, 0), isTicked(row) ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

bool ArrearsListModel::isTicked(int row) const {
    return row >= 0 && row < rowCount() && m_ticked[static_cast<size_t>(row)];
}

// Returns copies in list order, so the result stays valid when the list is cleared or read again.
std::vector<ArrearsEntry> ArrearsListModel::tickedEntries() const {
    std::vector<ArrearsEntry> out;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_ticked[i])
            out.push_back(m_entries[i]);
    }
    return out;
}

// Counts and totals all entries, ticked or not. Once an addition gives no value the total stays
// empty and later amounts are skipped, while the count still covers the full list.
CustomerOwed ArrearsListModel::listed() const {
    CustomerOwed owed;
    owed.count = static_cast<int>(m_entries.size());
    for (const ArrearsEntry& e : m_entries) {
        if (owed.total)
            owed.total = owed.total->checkedAdd(e.amount);
    }
    return owed;
}

// Puts in a fresh reading while keeping the user's ticks. The ids are collected first because
// setEntries() clears the ticks. With 7 and 9 ticked and a new list of 7 and 12, only 7 is ticked
// afterwards; the tick of 9 goes with its entry.
void ArrearsListModel::replaceEntries(std::vector<ArrearsEntry> entries) {
    QSet<QString> ticked;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_ticked[i])
            ticked.insert(m_entries[i].id);
    }
    setEntries(std::move(entries));
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_ticked[i] = ticked.contains(m_entries[i].id) ? 1 : 0;
    // The ticks were written after the model reset had ended and without setData(), so the view
    // has to be told separately.
    if (!ticked.isEmpty() && !m_entries.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

// Adds up the ticked amounts and stops with no value as soon as one addition does not fit, so a
// partial sum is never returned.
std::optional<Money> ArrearsListModel::tickedSum() const {
    Money sum;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (!m_ticked[i])
            continue;
        std::optional<Money> next = sum.checkedAdd(m_entries[i].amount);
        if (!next)
            return std::nullopt;
        sum = *next;
    }
    return sum;
}

// A valid parent means a cell is being asked for children, and a table has none. The same holds
// for columnCount().
int ArrearsListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int ArrearsListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kListColumns.size());
}

// Gives the cell text for display, tooltips and width measuring alike, so all three agree. A null
// customer number becomes empty text.
QString ArrearsListModel::text(const ArrearsEntry& e, int column) const {
    switch (column) {
    case 0:
        return e.id;
    case 1:
        return e.customerNumber.isNull() ? QString() : e.customerNumber.toString();
    case 2:
        return e.customerName;
    case 3:
        return e.address;
    case 4:
        return e.phone;
    case 5:
        return e.mobile;
    case 6:
        return e.serial;
    case 7:
        return arrearsAmountText(e.amount);
    case 8:
        return e.date;
    case 9:
        return e.remark;
    case 10:
        return e.handler;
    default:
        return {};
    }
}

QVariant ArrearsListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto row = static_cast<size_t>(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return text(m_entries[row], index.column());
    case Qt::CheckStateRole:
        if (index.column() == 0)
            return m_ticked[row] ? Qt::Checked : Qt::Unchecked;
        return {};
    // Column 0 is aligned left so that the id stands beside its check box; the others are centred.
    case Qt::TextAlignmentRole:
        if (index.column() > 0)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ToolTipRole: {
        const QString shown = text(m_entries[row], index.column());
        // The full text is offered as a tooltip only when the window's cut test says that the
        // column is too narrow for it. Without a test there is no tooltip.
        return m_isCut && m_isCut(index.column(), shown) ? QVariant(shown) : QVariant();
    }
    default:
        return {};
    }
}

// Accepts nothing but the check state of column 0. Any value other than Checked, including a
// partial check, is stored as unticked.
bool ArrearsListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole || index.row() >= rowCount())
        return false;
    m_ticked[static_cast<size_t>(index.row())] = value.toInt() == Qt::Checked ? 1 : 0;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

// The check box can be used in column 0 alone. No cell is editable, so the list changes only
// through ticks and new readings.
Qt::ItemFlags ArrearsListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ArrearsListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < kListColumns.size())
        return kListColumns[section].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ---- the window ----

Tbushou::Tbushou(QWidget* parent) : QWidget(parent) {
    // Builds the window and joins its signals. The model and the view must exist before the event
    // filter can get a resize or a key, because the filter uses both.
    setObjectName(QStringLiteral("bushou"));
    setProperty("mdiPosition", QPoint(0, 0));
    new WorkAreaFrame(this);
    onFirstShow(this, [this] { FormShow(); });
    resize(1040, 640);

    auto makeEdit = [this](const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };

    GroupBox1 = new QGroupBox(QStringLiteral("检索条件"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Edit5 = makeEdit("Edit5");
    BitBtn1 = makeButton("BitBtn1", QStringLiteral("确定"));
    Edit1 = makeEdit("Edit1");
    Edit1->setToolTip(QStringLiteral("输入客户名称后请回车"));
    BitBtn9 = makeButton("BitBtn9", QStringLiteral("确定"));
    Edit3 = makeEdit("Edit3");
    BitBtn10 = makeButton("BitBtn10", QStringLiteral("确定"));
    Edit7 = makeEdit("Edit7");
    BitBtn13 = makeButton("BitBtn13", QStringLiteral("确定"));
    Edit2 = makeEdit("Edit2");
    BitBtn11 = makeButton("BitBtn11", QStringLiteral("确定"));
    auto* criteria = new QGridLayout(GroupBox1);
    const QList<std::tuple<QString, QLineEdit*, QPushButton*>> rows = {
        {QStringLiteral("客户编号"), Edit5, BitBtn1},
        {QStringLiteral("客户名称"), Edit1, BitBtn9},
        {QStringLiteral("电话"), Edit3, BitBtn10},
        {QStringLiteral("手机"), Edit7, BitBtn13},
        {QStringLiteral("地址"), Edit2, BitBtn11}};
    for (int i = 0; i < rows.size(); ++i) {
        const auto& [caption, edit, btn] = rows[i];
        criteria->addWidget(new QLabel(caption, GroupBox1), i, 0, Qt::AlignRight | Qt::AlignVCenter);
        criteria->addWidget(edit, i, 1);
        criteria->addWidget(btn, i, 2);
        btn->setFixedWidth(48);
    }
    criteria->setColumnMinimumWidth(1, 240);
    // The label goes into the grid row after the five criteria, row 5, across the edit and button
    // columns. It is cleared by textEdited, which Qt sends for typing but not for setText(), so
    // boxes filled by a search do not wipe it.
    LabelOwed = new OwedLabel(GroupBox1);
    criteria->addWidget(LabelOwed, static_cast<int>(rows.size()), 1, 1, 2);
    // A box typed in no longer shows the customer found.
    for (const auto& [caption, edit, btn] : rows)
        connect(edit, &QLineEdit::textEdited, LabelOwed, &OwedLabel::forget);

    GroupBox4 = new QGroupBox(QStringLiteral("模糊查找"), this);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    ComboBox1 = new QComboBox(GroupBox4);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    Label8 = new QLabel(QStringLiteral("包含"), GroupBox4);
    Label8->setObjectName(QStringLiteral("Label8"));
    Edit6 = makeEdit("Edit6");
    BitBtn12 = makeButton("BitBtn12", QStringLiteral("查找"));
    auto* searchRow = new QHBoxLayout(GroupBox4);
    searchRow->addWidget(ComboBox1);
    searchRow->addWidget(Label8);
    searchRow->addWidget(Edit6, 1);
    searchRow->addWidget(BitBtn12);

    BitBtn7 = makeButton("BitBtn7", QStringLiteral("计算选中欠款总数"));
    Edit4 = makeEdit("Edit4");
    Edit4->setReadOnly(true);
    BitBtn2 = makeButton("BitBtn2", QStringLiteral("显示全部欠款"));
    BitBtn3 = makeButton("BitBtn3", QStringLiteral("补收选中欠款"));
    BitBtn4 = makeButton("BitBtn4", QStringLiteral("退出"));
    auto* sumRow = new QHBoxLayout;
    sumRow->addWidget(BitBtn7);
    sumRow->addWidget(Edit4, 1);
    sumRow->addWidget(new QLabel(QStringLiteral("元"), this));
    auto* commandRow = new QHBoxLayout;
    commandRow->addWidget(BitBtn2);
    commandRow->addWidget(BitBtn3);
    commandRow->addWidget(BitBtn4);

    m_top = new QWidget(this);
    m_right = new QWidget(m_top);
    auto* right = new QVBoxLayout(m_right);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(GroupBox4);
    right->addLayout(sumRow);
    right->addLayout(commandRow);
    right->addStretch();
    auto* top = new QHBoxLayout(m_top);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(GroupBox1);
    top->addWidget(m_right, 1);

    GroupBox2 = new QGroupBox(QStringLiteral("欠款列表"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    m_model = new ArrearsListModel(this);
    ListView1 = new QTableView(GroupBox2);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setModel(m_model);
    ListView1->setShowGrid(true);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setWordWrap(false);
    // Two filters are needed: key presses arrive at the view, while the resizing that matters for
    // the columns happens to its viewport.
    ListView1->installEventFilter(this);
    ListView1->viewport()->installEventFilter(this);
    // A text counts as cut when its width plus the cell's spare room exceeds the column. With a
    // room of 10, a text of 70 pixels fits a column of 80, and one of 71 is cut. Empty text is
    // never cut.
    m_model->setCutTest([this](int column, const QString& text) {
        return !text.isEmpty() && ListView1->fontMetrics().horizontalAdvance(text) + listCellRoom(column) >
                                      ListView1->columnWidth(column);
    });
    ListView1->verticalHeader()->hide();
    // One fixed height for all rows spares the view from measuring each row of a long list.
    ListView1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ListView1->verticalHeader()->setDefaultSectionSize(ListView1->fontMetrics().height() + 6);
    for (int i = 0; i < kListColumns.size(); ++i)
        ListView1->horizontalHeader()->resizeSection(i, kListColumns[i].width + (i == 0 ? 40 : 0));
    BitBtn5 = makeButton("BitBtn5", QStringLiteral("全选"));
    BitBtn6 = makeButton("BitBtn6", QStringLiteral("全清"));
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(BitBtn5);
    listButtons->addWidget(BitBtn6);
    listButtons->addStretch();
    auto* listLayout = new QVBoxLayout(GroupBox2);
    listLayout->addWidget(ListView1);
    listLayout->addLayout(listButtons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_top);
    layout->addWidget(GroupBox2, 1);

    // Laid over the upper right part, hidden until a column search.
    const FloatingPickList pick =
        buildFloatingPickList(this, QStringLiteral("GroupBox3"), QStringLiteral("DBGridEh2"));
    GroupBox3 = pick.box;
    DBGridEh2 = pick.grid;
    BitBtn8 = pick.hide;
    // The floating box belongs to no layout, so its position is worked out again through this
    // callback.
    keepPickListPlaced(this, [this] { placePickList(); });

    // Widgets are created group by group, so the tab order is set by hand: criteria, column
    // search, commands, and last the list and the read-only sum.
    const QList<QWidget*> tabOrder = {Edit5,    BitBtn1, Edit1,    BitBtn9,   Edit3,   BitBtn10,  Edit7,
                                      BitBtn13, Edit2,   BitBtn11, ComboBox1, Edit6,   BitBtn12,  BitBtn2,
                                      BitBtn7,  BitBtn3, BitBtn5,  BitBtn6,   BitBtn4, ListView1, Edit4};
    for (int i = 0; i + 1 < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i], tabOrder[i + 1]);

    // Enter starts the search of its edit; the mobile edit has none.
    auto* enter = new EnterChain(this);
    // Enter in an empty customer number does nothing. In the edits wired below, an empty text
    // still clicks the button and brings up the message of searchBy().
    enter->onEnter(Edit5, [this] {
        if (!Edit5->text().isEmpty())
            BitBtn1->click();
    });
    enter->onEnter(Edit1, [this] { BitBtn9->click(); });
    enter->onEnter(Edit3, [this] { BitBtn10->click(); });
    enter->onEnter(Edit2, [this] { BitBtn11->click(); });

    connect(BitBtn1, &QPushButton::clicked, this, &Tbushou::BitBtn1Click);
    connect(BitBtn9, &QPushButton::clicked, this, &Tbushou::BitBtn9Click);
    connect(BitBtn10, &QPushButton::clicked, this, &Tbushou::BitBtn10Click);
    connect(BitBtn13, &QPushButton::clicked, this, &Tbushou::BitBtn13Click);
    connect(BitBtn11, &QPushButton::clicked, this, &Tbushou::BitBtn11Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tbushou::BitBtn2Click);
    connect(BitBtn12, &QPushButton::clicked, this, &Tbushou::BitBtn12Click);
    connect(DBGridEh2, &DBGrid::doubleClicked, this, &Tbushou::DBGridEh2DblClick);
    connect(BitBtn8, &QPushButton::clicked, this, &Tbushou::BitBtn8Click);
    connect(BitBtn5, &QPushButton::clicked, this, &Tbushou::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &Tbushou::BitBtn6Click);
    connect(BitBtn7, &QPushButton::clicked, this, &Tbushou::BitBtn7Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tbushou::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tbushou::BitBtn4Click);
}

QPushButton* Tbushou::makeButton(const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Space ticks the current row whichever of its cells is current.
bool Tbushou::eventFilter(QObject* watched, QEvent* event) {
    // The columns are fitted to the viewport's width, so a new size calls for new widths. The
    // event is not consumed and the view handles it as usual.
    if (watched == ListView1->viewport() && event->type() == QEvent::Resize)
        fitListColumns();
    if (watched == ListView1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        // Only a plain Space gets here; with a modifier it goes on to the view. The key is
        // swallowed even without a current row, otherwise the view would handle it too and could
        // toggle the box of column 0 a second time.
        if (ListView1->currentIndex().isValid())
            m_model->toggleTick(ListView1->currentIndex().row());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Tbushou::placePickList() {
    placePickListOver(GroupBox3, m_top, m_right);
}

// Brings the window to its empty start. Dropping m_read matters as much as clearing the list,
// since the next activation would otherwise fill it again with the last search.
void Tbushou::FormShow() {
    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7})
        edit->clear();
    m_model->clear();
    m_read = nullptr;
    LabelOwed->forget();
    GroupBox3->hide();
    ComboBox1->clear();
    ComboBox1->addItems(kSearchColumns);
    ComboBox1->setCurrentIndex(0);
}

// Reads into a local vector first, so a failed read leaves the list, its ticks and the remembered
// reader as they were. The function passed in is kept and called later, so it must own what it
// captures.
void Tbushou::fillList(std::function<bool(std::vector<ArrearsEntry>*, QString*)> read) {
    std::vector<ArrearsEntry> entries;
    QString error;
    if (!read(&entries, &error)) {
        Dialogs::standardError(this, error);
        return;
    }
    // Stored only after it has worked once, so that a later refresh repeats a search whose result
    // was really shown.
    m_read = std::move(read);
    m_model->setEntries(std::move(entries));
    fitListColumns();
    showListedOwed();
}

// Repeats the last successful reading, for instance after another window has changed the data. It
// uses replaceEntries() where fillList() uses setEntries(), which is what keeps the ticks. Before
// the first search there is nothing to repeat.
void Tbushou::rereadList() {
    if (!m_read)
        return;
    std::vector<ArrearsEntry> entries;
    QString error;
    if (!m_read(&entries, &error)) {
        Dialogs::standardError(this, error);
        return;
    }
    m_model->replaceEntries(std::move(entries));
    fitListColumns();
    showListedOwed();
}

// Pixels a cell needs besides its text. Column 0 adds its check box: with an indicator of 13
// pixels the room is 10 + 13 + 8 = 31. The cut test and the column fitting share this value, so a
// column fitted to its text does not count as cut.
int Tbushou::listCellRoom(int column) const {
    int room = 10;
    if (column == 0)
        room += ListView1->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, ListView1) + 8;
    return room;
}

// Works out a designed and a least width for each column and lets fitColumnWidths() share out the
// viewport. Columns of the text kind need only room for their header, so they can shrink; the
// others must also hold their contents.
void Tbushou::fitListColumns() {
    QHeaderView* header = ListView1->horizontalHeader();
    const QFontMetrics metrics = ListView1->fontMetrics();
    QList<ColumnSpace> columns(kListColumns.size());
    // The first rows stand for the rest, as in the grids.
    const int rows = std::min(m_model->rowCount(), 200);
    for (int c = 0; c < columns.size(); ++c) {
        ColumnSpace& space = columns[c];
        // The extra 40 pixels of column 0 make room for the check box, so the ID column is
        // designed as 40 + 40 = 80. The constructor uses the same sum for the first layout.
        space.designed = kListColumns[c].width + (c == 0 ? 40 : 0);
        space.text = kListColumns[c].text;
        space.least = header->sectionSizeHint(c);
        if (space.text)
            continue;
        // Measuring stops after 200 rows to keep the cost of a long list bounded. A wider value
        // further down does not widen the column; the tooltip then shows it in full.
        for (int row = 0; row < rows; ++row)
            space.least =
                std::max(space.least, metrics.horizontalAdvance(m_model->index(row, c).data().toString()) +
                                          listCellRoom(c));
    }
    const QList<int> widths =
        fitColumnWidths(columns, ListView1->viewport()->width(), ColumnFitMode::Designed);
    for (int c = 0; c < widths.size(); ++c) {
        if (header->sectionSize(c) != widths[c])
            header->resizeSection(c, widths[c]);
    }
}

// To be called whenever the entries change, since the label does not follow the model by itself.
void Tbushou::showListedOwed() {
    // What the list holds, whoever it belongs to: two customers of one name are listed together.
    LabelOwed->showOwed(m_model->listed());
}

// The frame is looked for here because the window has its MDI parent only after being added to the
// area. When no frame is found the flag stays false and a later show tries again; once connected,
// the flag prevents a second connection and with it double reading.
void Tbushou::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (m_watchingActivation || !frame || !frame->mdiArea())
        return;
    m_watchingActivation = true;
    // The signal reports each activation in the area and passes null when no window is active, so
    // the comparison picks out this window's own frame. The connection ends with this window,
    // which is its context object.
    connect(frame->mdiArea(), &QMdiArea::subWindowActivated, this, [this, frame](QMdiSubWindow* active) {
        if (active == frame)
            rereadList();
    });
}

// Looks the customer up, fills the other boxes and lists the arrears under the typed value. Empty
// text is refused for each column. A failed lookup ends here, but a customer not found only brings
// a message and the listing goes on.
void Tbushou::searchBy(const QString& column, QLineEdit* edit) {
    const QString text = edit->text();
    if (text.isEmpty()) {
        Dialogs::error(this, QStringLiteral("请输入检索信息后再回车！"));
        return;
    }
    Query* scratch = DM1->ADOall;
    QString error;
    if (!lookupCustomerExact(scratch, column, text, &error)) {
        Dialogs::standardError(this, error);
        return;
    }
    const bool found = !scratch->isEmpty();
    if (!found)
        Dialogs::error(this, QStringLiteral("此客户档案信息不存在！"));
    const QList<QPair<QLineEdit*, QString>> fields = {{Edit5, QStringLiteral("客户编号")},
                                                      {Edit1, QStringLiteral("客户名称")},
                                                      {Edit3, QStringLiteral("电话")},
                                                      {Edit7, QStringLiteral("手机")},
                                                      {Edit2, QStringLiteral("地址")}};
    // The box searched by keeps what was typed; the others get the customer's data or are emptied,
    // so no data of an earlier customer remains beside the new search.
    for (const auto& [field, name] : fields) {
        if (field != edit)
            field->setText(found ? scratch->fieldText(name) : QString());
    }
    // The arrears carry the typed value itself, also when no customer has it any more.
    fillList([column, text](std::vector<ArrearsEntry>* entries, QString* error) {
        // The column and text are captured by value because m_read keeps this function beyond the
        // call. A later refresh therefore searches for the same value even when the box has been
        // edited since.
        return findArrears(DM1->ADOConnection1, column, text, entries, error);
    });
}

void Tbushou::BitBtn1Click() {
    searchBy(QStringLiteral("客户编号"), Edit5);
}
void Tbushou::BitBtn9Click() {
    searchBy(QStringLiteral("客户名称"), Edit1);
}
void Tbushou::BitBtn10Click() {
    searchBy(QStringLiteral("电话"), Edit3);
}
void Tbushou::BitBtn13Click() {
    searchBy(QStringLiteral("手机"), Edit7);
}
void Tbushou::BitBtn11Click() {
    searchBy(QStringLiteral("地址"), Edit2);
}

// Lists the arrears of all customers. The boxes keep their text, as this reading does not depend
// on them.
void Tbushou::BitBtn2Click() {
    fillList([](std::vector<ArrearsEntry>* entries, QString* error) {
        return findAllArrears(DM1->ADOConnection1, entries, error);
    });
}

// An index outside the column list, such as -1 for no selection, ends the search. The box is moved
// into place before the results are shown in it.
void Tbushou::BitBtn12Click() {
    const int index = ComboBox1->currentIndex();
    if (index < 0 || index >= kSearchColumns.size())
        return;
    placePickList();
    showCustomerPickList(this, kSearchColumns[index], Edit6->text(), false, GroupBox3, DBGridEh2);
}

// Takes over the picked customer and lists the arrears under that name. The boxes are filled first
// because the name is then read from Edit1.
void Tbushou::DBGridEh2DblClick() {
    fillFromPickedCustomer({{Edit5, QStringLiteral("客户编号")},
                            {Edit1, QStringLiteral("客户名称")},
                            {Edit2, QStringLiteral("地址")},
                            {Edit3, QStringLiteral("电话")},
                            {Edit7, QStringLiteral("手机")}});
    GroupBox3->hide();
    // The old list is emptied before the new reading, so if that fails the boxes of the picked
    // customer do not stand above the entries of another.
    m_model->clear();
    showListedOwed();
    // The name is copied when the search starts, so refreshing does not depend on what Edit1 holds
    // later.
    fillList([name = Edit1->text()](std::vector<ArrearsEntry>* entries, QString* error) {
        return findArrears(DM1->ADOConnection1, QStringLiteral("客户名称"), name, entries, error);
    });
}

void Tbushou::BitBtn8Click() {
    GroupBox3->hide();
}
void Tbushou::BitBtn5Click() {
    m_model->setAllTicked(true);
}
void Tbushou::BitBtn6Click() {
    m_model->setAllTicked(false);
}

// Shows the sum of the ticked entries, or the text of kSumOutOfRange when tickedSum() has no
// value. It is worked out on demand and does not follow each tick.
void Tbushou::BitBtn7Click() {
    const std::optional<Money> sum = m_model->tickedSum();
    Edit4->setText(sum ? sum->toPlainString() : kSumOutOfRange);
}

// Collects the ticked arrears. The sum is worked out anew first, because Edit4 may still show the
// result for earlier ticks and its text "0" decides whether there is anything to collect.
void Tbushou::BitBtn3Click() {
    BitBtn7Click();
    if (Edit4->text() == QStringLiteral("0")) {
        Dialogs::error(this, QStringLiteral("无欠款需要补交！"));
        return;
    }
    QString error;
    if (!collectArrears(DM1->ADOConnection1, m_model->tickedEntries(), CurrentOperator().Number,
                        QDate::currentDate(), &error)) {
        // On failure the list and its ticks stay, so the user can try again without choosing the
        // entries anew.
        Dialogs::standardError(this, error);
        return;
    }
    Dialogs::information(this, QStringLiteral("补收欠款成功！"));
    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7})
        edit->clear();
    m_model->clear();
    // Forgetting the reader keeps the emptied list empty when the window is next activated; a new
    // search sets it again.
    m_read = nullptr;
    showListedOwed();
}

void Tbushou::BitBtn4Click() {
    closeChildWindow(this);
}

} // namespace sd
