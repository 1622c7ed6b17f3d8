/*
 * Lays out a window that edits one lookup table and ties its grid and navigator to the same model.
 * The derived class supplies the query, model, table and columns; the query is opened when the
 * window is first shown. Closing posts a pending row first and is refused while the query is not
 * back in browse state.
 */
#include "gui/masterdata/LookupTableWindow.h"

#include "core/data/Query.h"
#include "gui/ui/ChildWindow.h"
#include "gui/ui/DBNavigator.h"
#include "gui/ui/Dialogs.h"
#include "gui/ui/FirstShow.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace sd {

// The query and the model have to belong together: the grid and navigator work on the model, while
// opening and the check on closing use the query. Neither is taken over here, so both must outlive
// the window. The table description is copied because it is needed later, in FormShow.
LookupTableWindow::LookupTableWindow(const QString& objectName, const QSize& size, const QString& listCaption,
                                     Query* query, QueryModel* source, const TableQuery& table,
                                     const QList<GridColumn>& columns, QWidget* parent)
    : QWidget(parent), m_query(query), m_table(table) {
    setObjectName(objectName);
    setProperty("mdiPosition", QPoint(350, 0));
    new WorkAreaFrame(this);
    onFirstShow(this, [this] { FormShow(); });
    resize(size);

    GroupBox1 = new QGroupBox(QStringLiteral("操作导航"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    DBAdvNavigator1 = new DBNavigator(GroupBox1);
    DBAdvNavigator1->setObjectName(QStringLiteral("DBAdvNavigator1"));
    Button1 = new QToolButton(GroupBox1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setText(QStringLiteral("退出"));
    Button1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    Button1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Button1->setAutoRaise(true);
    connect(Button1, &QToolButton::clicked, this, &LookupTableWindow::Button1Click);
    auto* navLayout = new QHBoxLayout(GroupBox1);
    navLayout->addWidget(DBAdvNavigator1);
    navLayout->addWidget(Button1);
    navLayout->addStretch();

    GroupBox2 = new QGroupBox(listCaption, this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    DBGridEh1 = new DBGrid(GroupBox2);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns(columns);
    DBGridEh1->setDataSource(source);
    DBGridEh1->setReadOnly(false);
    DBGridEh1->setAutoFitColWidths(true);
    DBGridEh1->setHint(QStringLiteral("单击列头可实现排序"));
    auto* gridLayout = new QVBoxLayout(GroupBox2);
    gridLayout->addWidget(DBGridEh1);

    DBAdvNavigator1->setDataSource(source);
    // The navigator needs the grid as well as the data, since text in an open cell editor has not
    // reached the query yet.
    DBAdvNavigator1->setGrid(DBGridEh1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2, 1);
}

// A failed open is reported and the window stays.
void LookupTableWindow::FormShow() {
    QString error;
    if (!m_query->openTable(m_table, &error))
        Dialogs::standardError(this, error);
}

void LookupTableWindow::Button1Click() {
    closeChildWindow(this);
}

void LookupTableWindow::closeEvent(QCloseEvent* event) {
    // Also hands over text still in an open cell editor.
    DBAdvNavigator1->BtnClick(DBNavigator::Button::Post);
    // Any other state means the post did not go through. Ignoring the event keeps the window and
    // the unfinished row, so the user can correct or cancel it.
    if (m_query->state() != Query::State::Browse) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace sd
