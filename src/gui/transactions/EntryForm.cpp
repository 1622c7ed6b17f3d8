#include "gui/transactions/EntryForm.h"

#include "core/transactions/EntryStore.h"
#include "gui/masterdata/Txinzengkehu.h"
#include "gui/transactions/CustomerLookup.h"
#include "gui/ui/CustomerPickList.h"
#include "gui/ui/DBGrid.h"
#include "gui/ui/Dialogs.h"

#include <QApplication>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace sd {

namespace {
constexpr int kLabelLeft = 8;
constexpr int kLabelWidth = 76;
constexpr int kFieldHeight = 22;

// Sets the frame's buttons when the window is put into its work-area frame.
class FrameButtons : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ParentChange) {
            if (auto* frame = qobject_cast<QMdiSubWindow*>(static_cast<QWidget*>(watched)->parentWidget()))
                frame->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                      Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        }
        return false;
    }
};
} // namespace

QLabel* EntryFormBuilder::label(int row, const QString& text, int rows) {
    auto* l = new QLabel(text, m_box);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setGeometry(kLabelLeft, rowTop(row), kLabelWidth, rows > 1 ? kRowHeight * rows - 5 : kFieldHeight);
    return l;
}

QLineEdit* EntryFormBuilder::row(int row, const char* name, const QString& text, EditKind kind, int width) {
    // Two-line labels stand a little higher so that they centre on their edit.
    const int lines = static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
    QLabel* l = label(row, text);
    if (lines > 1)
        l->setGeometry(kLabelLeft, rowTop(row) - 6, kLabelWidth, kFieldHeight + 12);
    auto* edit = new QLineEdit(m_box);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(kEditLeft, rowTop(row), width, kFieldHeight);
    edit->setReadOnly(kind == kReadOnly);
    l->setBuddy(edit);
    return edit;
}

QDateEdit* EntryFormBuilder::dateRow(int row, const char* name, const QString& text) {
    QLabel* l = label(row, text);
    auto* date = new QDateEdit(m_box);
    date->setObjectName(QString::fromLatin1(name));
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date->setCalendarPopup(true);
    date->setGeometry(kEditLeft, rowTop(row), kEditWidth, kFieldHeight);
    l->setBuddy(date);
    return date;
}

QPlainTextEdit* EntryFormBuilder::memoRow(int row, const char* name, const QString& text, int rows,
                                          int width) {
    QLabel* l = label(row, text);
    auto* memo = new QPlainTextEdit(m_box);
    memo->setObjectName(QString::fromLatin1(name));
    memo->setTabChangesFocus(true);
    memo->setGeometry(kEditLeft, rowTop(row), width, kRowHeight * rows - 5);
    l->setBuddy(memo);
    return memo;
}

QLabel* EntryFormBuilder::unitLabel(QWidget* after) {
    auto* l = new QLabel(QStringLiteral("元"), m_box);
    QRect g = after->geometry();
    l->setGeometry(g.right() + 4, g.top(), 20, g.height());
    return l;
}

QLabel* EntryFormBuilder::enterMark(int row, const char* name) {
    auto* l = new QLabel(QStringLiteral("[回车]"), m_box);
    l->setObjectName(QString::fromLatin1(name));
    l->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    l->setGeometry(kMarkLeft, rowTop(row), 44, kFieldHeight);
    return l;
}

QPushButton* EntryFormBuilder::sideButton(int row, const char* name, const QString& text) {
    auto* b = new QPushButton(text, m_box);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(kButtonLeft, rowTop(row) - 1, 80, kFieldHeight + 2);
    return b;
}

QPushButton* EntryFormBuilder::searchButton(int row, const char* name) {
    auto* b = new QPushButton(m_box);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(b->style()->standardIcon(QStyle::SP_FileDialogContentsView));
    b->setToolTip(QStringLiteral("模糊查找"));
    b->setGeometry(kButtonLeft, rowTop(row) - 1, 26, kFieldHeight + 2);
    return b;
}

PickList buildPickList(QWidget* parent, const QRect& geometry) {
    PickList p;
    p.box = new QGroupBox(QStringLiteral("符合查找条件的客户列表，请双击要选中的客户"), parent);
    p.box->setObjectName(QStringLiteral("GroupBox2"));
    p.box->setGeometry(geometry);
    p.box->setAutoFillBackground(true);
    p.grid = new DBGrid(p.box);
    p.grid->setObjectName(QStringLiteral("DBGridEh2"));
    p.grid->setGeometry(8, 20, geometry.width() - 16, geometry.height() - 56);
    setUpCustomerPickGrid(p.grid);
    const int buttonTop = geometry.height() - 32;
    p.close = new QPushButton(QStringLiteral("关闭"), p.box);
    p.close->setObjectName(QStringLiteral("BitBtn4"));
    p.close->setGeometry(geometry.width() / 2 - 100, buttonTop, 80, 26);
    p.add = new QPushButton(QStringLiteral("新增客户"), p.box);
    p.add->setObjectName(QStringLiteral("BitBtn5"));
    p.add->setGeometry(geometry.width() / 2 + 20, buttonTop, 80, 26);
    p.box->hide();
    return p;
}

void setEntryFormFont(QWidget* window) {
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    window->setFont(f);
}

void limitFrameButtons(QWidget* window) {
    window->installEventFilter(new FrameButtons(window));
}

void setTabChain(const QList<QWidget*>& widgets) {
    for (int i = 0; i + 1 < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i], widgets[i + 1]);
}

void showAddCustomerDialog() {
    if (xinzengkehu)
        xinzengkehu->exec();
}

bool showEntryOutcome(QWidget* window, const EntryResult& result) {
    if (!result.refusal.isEmpty())
        Dialogs::error(window, result.refusal);
    else if (!result.ok)
        Dialogs::standardError(window, result.error);
    return result.refusal.isEmpty() && result.ok;
}

} // namespace sd
