/*
 * Turns button clicks into calls on the query behind m_source, and the query's signals back into
 * enabled or disabled buttons. Insert, Delete, Post and Cancel settle the cell editor still open
 * in the grid before they touch the query, because its text lives in the editor widget until then.
 * The grid is optional: without one the query commands still run and the editor steps do nothing.
 * Both the source and the grid are held by QPointer, so they may be destroyed first.
 */
#include "gui/ui/DBNavigator.h"

#include "core/data/Query.h"
#include "core/data/QueryModel.h"
#include "gui/ui/DBGrid.h"
#include "gui/ui/Dialogs.h"

#include <QAbstractItemDelegate>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

namespace sd {

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent) {
    struct Entry {
        const char* name;
        QString caption;
        QStyle::StandardPixmap icon;
    };
    // The order must be that of the Button enum: the loop casts the index to a Button for the
    // click, and button() uses the same number to look up m_buttons. Index 3, for example, is
    // nbPost and Button::Post.
    const Entry entries[] = {
        {"nbInsert", QStringLiteral("新增"), QStyle::SP_FileIcon},
        {"nbDelete", QStringLiteral("删除"), QStyle::SP_TrashIcon},
        {"nbEdit", QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView},
        {"nbPost", QStringLiteral("保存"), QStyle::SP_DialogSaveButton},
        {"nbCancel", QStringLiteral("取消"), QStyle::SP_DialogCancelButton},
    };
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int i = 0; i < 5; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(entries[i].name));
        b->setText(entries[i].caption);
        b->setToolTip(entries[i].caption);
        b->setIcon(style()->standardIcon(entries[i].icon));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        const auto which = static_cast<Button>(i);
        connect(b, &QToolButton::clicked, this, [this, which] { BtnClick(which); });
        layout->addWidget(b);
        m_buttons << b;
    }
    // With no source yet this disables all five. It must come after the loop, since button()
    // indexes m_buttons unchecked.
    updateButtons();
}

// Null without a source and also after the source was destroyed, so callers check the result each
// time.
Query* DBNavigator::query() const {
    return m_source ? m_source->query() : nullptr;
}

void DBNavigator::setDataSource(QueryModel* source) {
    // The stored handles cut just the connections made here, so signals of the former query no
    // longer reach the buttons. A null source is allowed and leaves the buttons disabled.
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_source = source;
    if (Query* q = query()) {
        for (auto signal : {&Query::wasReset, &Query::stateChanged})
            m_connections << connect(q, signal, this, &DBNavigator::updateButtons);
        m_connections << connect(q, &Query::currentChanged, this, &DBNavigator::updateButtons);
        m_connections << connect(q, &Query::rowRemoved, this, &DBNavigator::updateButtons);
        m_connections << connect(q, &Query::rowInserted, this, &DBNavigator::updateButtons);
    }
    updateButtons();
}

void DBNavigator::setGrid(DBGrid* grid) {
    m_grid = grid;
}

// For an open, editable query in Browse with no current row (-1) only Insert is enabled. With a
// row, Delete and Edit join it. Outside Browse, Post and Cancel are on and Edit is off, while
// Insert stays on.
void DBNavigator::updateButtons() {
    Query* q = query();
    bool canModify = q && q->isOpen() && q->isEditable();
    bool editing = canModify && q->state() != Query::State::Browse;
    bool hasRow = canModify && q->currentRow() >= 0;
    button(Button::Insert)->setEnabled(canModify);
    button(Button::Delete)->setEnabled(hasRow);
    button(Button::Edit)->setEnabled(hasRow && !editing);
    button(Button::Post)->setEnabled(editing);
    button(Button::Cancel)->setEnabled(editing);
}

void DBNavigator::BtnClick(Button which) {
    Query* q = query();
    if (!q || !q->isOpen())
        return;
    QString error;
    switch (which) {
    case Button::Insert:
        commitEditor();
        q->append(); // a pending row that cannot be written is reported by the grid
        // The editor opens only if append() really left the query in Insert state.
        if (q->state() == Query::State::Insert)
            editCurrentCell(0); // a new row is typed from its first column
        break;
    case Button::Delete:
        if (q->currentRow() < 0)
            return;
        if (!Dialogs::question(this, QStringLiteral("Delete record?"), QStringLiteral("系统提示"),
                               Dialogs::Default::Reject))
            return;
        // Comes after the question, so that a refusal leaves the open editor and its text alone. A
        // row that was never saved is then dropped by a cancel rather than deleted.
        revertEditor();
        if (q->state() == Query::State::Insert)
            dropInsertedRow();
        else if (!q->deleteCurrent(&error))
            Dialogs::standardError(this, error);
        break;
    case Button::Edit:
        if (q->currentRow() < 0)
            return;
        q->edit();
        editCurrentCell(-1);
        break;
    case Button::Post:
        // Must precede post(), or the text still in the open editor would be missing from the
        // saved row.
        commitEditor();
        if (!q->post(&error))
            Dialogs::standardError(this, error);
        break;
    case Button::Cancel:
        revertEditor();
        if (q->state() == Query::State::Insert)
            dropInsertedRow();
        else
            q->cancel();
        break;
    }
    updateButtons();
}

// A tool button takes no focus, so an open cell editor has not handed its text over yet.
void DBNavigator::commitEditor() {
    if (!m_grid)
        return;
    QTableView* view = m_grid->view();
    QModelIndex index = view->currentIndex();
    QWidget* editor = index.isValid() ? view->indexWidget(index) : nullptr;
    if (!editor)
        return;
    QAbstractItemDelegate* delegate = view->itemDelegateForIndex(index);
    // Emitted on the delegate's behalf, as if the user had finished the cell: the view first takes
    // the editor's value into the model, then closes the editor. The reverse order would close it
    // before its text was read. NoHint keeps the view from opening a neighbouring cell.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// Closes the editor without commitData, so the typed text never reaches the model.
void DBNavigator::revertEditor() {
    if (!m_grid)
        return;
    QTableView* view = m_grid->view();
    QModelIndex index = view->currentIndex();
    QWidget* editor = index.isValid() ? view->indexWidget(index) : nullptr;
    if (editor)
        emit view->itemDelegateForIndex(index)->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

// While the unsaved row leaves the grid, the view moves its current row elsewhere; the query
// would take that move as leaving a pending row and write it. Keep the view quiet meanwhile.
void DBNavigator::dropInsertedRow() {
    Query* q = query();
    if (!m_grid || !m_grid->view()->selectionModel()) {
        q->cancel();
        return;
    }
    QTableView* view = m_grid->view();
    // Read before the cancel, which may move the view's current index; an invalid index has column
    // -1 and becomes 0.
    int column = std::max(0, view->currentIndex().column());
    {
        QSignalBlocker quiet(view->selectionModel());
        q->cancel();
    }
    // The blocker's scope has ended, so this move is signalled as usual and brings the view back
    // to the query's row in the same column.
    if (q->currentRow() >= 0)
        view->setCurrentIndex(view->model()->index(q->currentRow(), column));
    // The view heard no selection signals during the cancel, so it is told to repaint.
    view->viewport()->update();
}

void DBNavigator::editCurrentCell(int column) {
    Query* q = query();
    if (!m_grid || !q || q->currentRow() < 0 || !m_grid->view()->model())
        return;
    QTableView* view = m_grid->view();
    if (column < 0)
        column = std::max(0, view->currentIndex().column());
    QModelIndex index = view->model()->index(q->currentRow(), column);
    view->setFocus();
    // commitEditor and revertEditor look for the editor at the view's current index, so the cell
    // being edited has to be the current one.
    view->setCurrentIndex(index);
    view->edit(index);
}

} // namespace sd
