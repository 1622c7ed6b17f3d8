/*
 * Lists the repair tickets still open, filtered by state, and lets the operator change the state
 * or technician of the selected one. Everything hangs on the current row of m_query: reload fills
 * the query, currentRowChanged copies the row into the change box, and the buttons act on the
 * ticket number read back from that row. A typed or scanned number is sought in the loaded rows
 * first, then with the filter dropped, and at last in the database to say why it is not listed.
 * Finishing a ticket writes nothing here; it only emits finishRequested.
 */
#include "gui/counter/Tzaixiu.h"

#include "core/counter/Tickets.h"
#include "core/data/CustomerSearch.h"
#include "core/data/DM1.h"
#include "core/security/CurrentOperator.h"
#include "db/DatabaseBackend.h"
#include "gui/reports/ReportWidgets.h"
#include "gui/transactions/EntryForm.h"
#include "gui/ui/ChildWindow.h"
#include "gui/ui/DBGrid.h"
#include "gui/ui/Dialogs.h"
#include "gui/ui/FirstShow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sd {

// Points to the window constructed last and goes back to null when that one is destroyed, so it
// has to be tested before use.
Tzaixiu* zaixiu = nullptr;

namespace {
// Has to stay the first entry of the filter: reload and EditTicketKeyPress recognise it by index
// 0, not by this text.
const QString kAllOpen = QStringLiteral("全部在修");

QPushButton* button(const char* name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
} // namespace

Tzaixiu::Tzaixiu(QWidget* parent) : QWidget(parent) {
    zaixiu = this;
    setObjectName(QStringLiteral("zaixiu"));
    setWindowTitle(QStringLiteral("在修机器"));
    setProperty("mdiPosition", QPoint(0, 0));
    setEntryFormFont(this);
    limitFrameButtons(this);
    onFirstShow(this, [this] { FormShow(); });

    m_query = new Query(DM1->ADOConnection1, QStringLiteral("tickets"), this);
    m_source = new QueryModel(m_query, this);

    ComboState = new QComboBox(this);
    ComboState->setObjectName(QStringLiteral("ComboState"));
    ComboState->addItem(kAllOpen);
    ComboState->addItems(openTicketStates());
    EditTicket =
        makeReportEdit(QStringLiteral("EditTicket"), this, QStringLiteral("输入或扫描接修单号后请回车"));
    BtnRefresh = button("BtnRefresh", QStringLiteral("刷新"), this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("状态"), this));
    top->addWidget(ComboState);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("接修单号"), this));
    top->addWidget(EditTicket);
    top->addWidget(BtnRefresh);
    top->addStretch();

    using F = GridColumn::Footer;
    // The footer puts the label under the customer name and the row count under the phone next to
    // it, so the two read as one total.
    GridTickets = makeRecordGrid(
        QStringLiteral("GridTickets"), m_source,
        {reportColumn(QStringLiteral("单号"), 50), reportColumn(QStringLiteral("日期"), 90),
         reportColumn(QStringLiteral("等待天数"), 60), reportColumn(QStringLiteral("状态"), 80),
         reportColumn(QStringLiteral("维修人员"), 70),
         reportColumn(QStringLiteral("客户名称"), 110, F::Text, QStringLiteral("合计台数")),
         reportColumn(QStringLiteral("电话"), 90, F::Count), reportColumn(QStringLiteral("机器型号"), 100),
         reportColumn(QStringLiteral("主机序列号"), 110), reportColumn(QStringLiteral("故障"), 150),
         reportColumn(QStringLiteral("随机附件"), 90), reportColumn(QStringLiteral("约定取机日期"), 90),
         reportColumn(QStringLiteral("预计费用"), 80), reportColumn(QStringLiteral("经手人"), 60),
         reportColumn(QStringLiteral("备注"), 100)},
        false, this);

    GroupChange = new QGroupBox(QStringLiteral("选中的机器"), this);
    GroupChange->setObjectName(QStringLiteral("GroupChange"));
    ComboNewState = new QComboBox(GroupChange);
    ComboNewState->setObjectName(QStringLiteral("ComboNewState"));
    ComboNewState->setMinimumWidth(100);
    EditTechnician = makeReportEdit(QStringLiteral("EditTechnician"), GroupChange);
    BtnChange = button("BtnChange", QStringLiteral("保存状态"), GroupChange);
    BtnFinish = button("BtnFinish", QStringLiteral("修好取机"), GroupChange);
    BtnClose = button("BtnClose", QStringLiteral("退出"), this);
    auto* change = new QHBoxLayout(GroupChange);
    change->addWidget(new QLabel(QStringLiteral("状态改为"), GroupChange));
    change->addWidget(ComboNewState);
    change->addWidget(new QLabel(QStringLiteral("维修人员"), GroupChange));
    change->addWidget(EditTechnician);
    change->addWidget(BtnChange);
    change->addSpacing(24);
    change->addWidget(BtnFinish);
    change->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(GroupChange, 1);
    bottom->addWidget(BtnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(GridTickets, 1);
    layout->addLayout(bottom);
    resize(1020, 560);

    // Connected only after the box is filled. Adding its first item moves the index from -1 to 0,
    // and a connection made earlier would have run reload before the edit fields and buttons
    // existed.
    connect(ComboState, &QComboBox::currentIndexChanged, this, &Tzaixiu::reload);
    connect(EditTicket, &QLineEdit::returnPressed, this, &Tzaixiu::EditTicketKeyPress);
    connect(BtnRefresh, &QPushButton::clicked, this, &Tzaixiu::reload);
    connect(m_query, &Query::currentChanged, this, &Tzaixiu::currentRowChanged);
    connect(BtnChange, &QPushButton::clicked, this, &Tzaixiu::BtnChangeClick);
    connect(BtnFinish, &QPushButton::clicked, this, &Tzaixiu::BtnFinishClick);
    connect(BtnClose, &QPushButton::clicked, this, &Tzaixiu::BtnCloseClick);
}

Tzaixiu::~Tzaixiu() {
    // Destroying an older window must not clear the pointer to a newer one.
    if (zaixiu == this)
        zaixiu = nullptr;
}

void Tzaixiu::FormShow() {
    EditTicket->clear();
    reload();
}

void Tzaixiu::reload() {
    // Has to be read before the query is opened again, because the number comes from the current
    // row of the old result.
    const qint64 keep = currentTicket();
    // The first entry is passed on as an empty string, meaning no single state; the other entries
    // are passed by their text.
    const QString state = ComboState->currentIndex() > 0 ? ComboState->currentText() : QString();
    Database& db = DM1->ADOConnection1;
    const TicketSelect select = openTicketsSelect(db.backend(), state, QDate::currentDate());
    QString error;
    if (!m_query->open(select.sql, select.params, &error)) {
        Dialogs::standardError(this, error);
        return;
    }
    // selectTicket refreshes the change box itself when it finds the ticket. When nothing was
    // selected, or the ticket has left the list (say ticket 57 moved to a state the filter hides),
    // the box must be refreshed here or it would go on showing the old row.
    if (keep == 0 || !selectTicket(keep))
        currentRowChanged();
}

// Gives an empty string for a closed query, a missing row or an unknown column, so callers can ask
// without checking first.
QString Tzaixiu::currentText(const QString& column) const {
    const int row = m_query->currentRow();
    const int col = m_query->columnIndex(column);
    if (!m_query->isOpen() || row < 0 || row >= m_query->recordCount() || col < 0)
        return {};
    return m_query->value(row, col).toString();
}

qint64 Tzaixiu::currentTicket() const {
    // Empty text converts to 0, which is how the callers recognise that no ticket is selected.
    return currentText(QStringLiteral("单号")).toLongLong();
}

// Searches only the rows already loaded and leaves the current row alone when the number is not
// among them. The direct call to currentRowChanged fills the change box whether or not
// setCurrentRow reports a change.
bool Tzaixiu::selectTicket(qint64 number) {
    const int col = m_query->columnIndex(QStringLiteral("单号"));
    for (int row = 0; col >= 0 && row < m_query->recordCount(); ++row) {
        if (m_query->value(row, col).toLongLong() == number) {
            m_query->setCurrentRow(row);
            currentRowChanged();
            return true;
        }
    }
    return false;
}

// Fills the change box from the current row, replacing a technician name typed but not yet saved.
// The present state is put first and so becomes the selected entry; saving with only the
// technician edited therefore keeps the state. Without a ticket the box is emptied and both
// buttons are disabled.
void Tzaixiu::currentRowChanged() {
    const QString state = currentText(QStringLiteral("状态"));
    ComboNewState->clear();
    if (!state.isEmpty())
        ComboNewState->addItems(QStringList{state} + nextTicketStates(state));
    EditTechnician->setText(currentText(QStringLiteral("维修人员")));
    const bool any = currentTicket() != 0;
    BtnChange->setEnabled(any);
    BtnFinish->setEnabled(any);
}

void Tzaixiu::EditTicketKeyPress() {
    const QString text = EditTicket->text().trimmed();
    if (text.isEmpty())
        return;
    // An empty result means the text is an acceptable whole number, so the conversion below can
    // rely on it.
    if (!customerNumberError(text).isEmpty()) {
        Dialogs::error(this, QStringLiteral("接修单号必须是整数！"));
        return;
    }
    const qint64 number = text.toLongLong();
    if (selectTicket(number))
        return;
    // Not under this filter: look among every open ticket before giving up.
    if (ComboState->currentIndex() != 0) {
        // The index change runs reload through the signal before this call returns, so the next
        // search already sees the unfiltered rows. The filter stays on the first entry afterwards.
        ComboState->setCurrentIndex(0);
        if (selectTicket(number))
            return;
    }
    // Read only to choose the message: a database error, a ticket that exists but is listed
    // nowhere here, or a number with no ticket.
    QString error;
    const std::optional<Ticket> ticket = loadTicket(DM1->ADOConnection1, number, &error);
    if (!error.isEmpty())
        Dialogs::standardError(this, error);
    else if (ticket)
        Dialogs::error(
            this,
            QStringLiteral("接修单%1的机器已经是“%2”，不在在修机器中！").arg(number).arg(ticket->state));
    else
        Dialogs::error(this, QStringLiteral("接修单%1不存在！").arg(number));
}

void Tzaixiu::BtnChangeClick() {
    const qint64 number = currentTicket();
    if (number == 0)
        return;
    TicketChange change;
    change.number = number;
    // The shown values come from the query row and the new ones from the input fields, so the
    // change carries both what the operator saw and what is wanted.
    change.shownState = currentText(QStringLiteral("状态"));
    change.shownTechnician = currentText(QStringLiteral("维修人员"));
    change.state = ComboNewState->currentText();
    change.technician = EditTechnician->text().trimmed();
    change.operatorNumber = CurrentOperator().Number;
    const EntryResult result = changeTicket(DM1->ADOConnection1, change);
    if (showEntryOutcome(this, result))
        Dialogs::information(this, QStringLiteral("接修单%1的状态已保存！").arg(number));
    // Runs after a refusal too, so the list and the change box return to what the database holds.
    reload();
}

// The ticket keeps its state here; the receiver of the signal carries on with the number, which is
// never 0.
void Tzaixiu::BtnFinishClick() {
    const qint64 number = currentTicket();
    if (number != 0)
        emit finishRequested(number);
}

void Tzaixiu::BtnCloseClick() {
    closeChildWindow(this);
}

} // namespace sd
