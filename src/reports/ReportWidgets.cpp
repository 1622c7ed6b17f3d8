/*
 * Shared parts of the report windows: a radio group addressed by index, a base window, factories
 * for named widgets and grid columns, and a lookup that fills edit boxes from a customer record.
 * The base window calls FormShow when it is shown; showEvent and hideEvent share
 * m_hiddenByMinimize so that restoring a minimized window does not reset it. The lookup leaves its
 * rows in the shared query DM1->ADOall, so the next search through that query replaces them.
 */
#include "reports/ReportWidgets.h"

#include "data/CustomerSearch.h"
#include "data/DM1.h"
#include "ui/Dialogs.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

namespace sd {

ReportRadioGroup::ReportRadioGroup(const QString& name, const QString& caption, const QStringList& items,
                                   int columns, QWidget* parent)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this)) {
    setObjectName(name);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 2, 6, 2);
    // At least one column, because the cell is found by division: with 3 columns, item 4 lands in
    // row 1, column 1.
    columns = qMax(1, columns);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        button->setObjectName(name + QStringLiteral("_%1").arg(i));
        // The item's position serves as button id, so checkedId returns the index directly, or -1
        // when nothing is checked.
        m_group->addButton(button, i);
        m_buttons << button;
        grid->addWidget(button, i / columns, i % columns);
    }
}

int ReportRadioGroup::itemIndex() const {
    return m_group->checkedId();
}

void ReportRadioGroup::setItemIndex(int index) {
    if (QRadioButton* b = button(index))
        b->setChecked(true);
}

ReportWindow::ReportWindow(const QString& name, const QString& caption, QSize size, QPoint position,
                           QWidget* parent)
    : QWidget(parent) {
    setObjectName(name);
    setWindowTitle(caption);
    // Closing destroys the window, so pointers to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty("mdiPosition", position);
    resize(size);
}

// Inside an MDI area the parent is the frame; closing that takes the frame away together with its
// content.
void ReportWindow::closeWindow() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void ReportWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_framed) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            // Set before the flags change, so a show event raised by that change would not apply
            // them again. The flags leave out a maximize button.
            m_framed = true;
            sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        }
    }
    // Spontaneous events come from the window system, not from the program opening this window, so
    // they must not clear the form.
    if (event->spontaneous())
        return;
    // The content was hidden by minimizing and is now back: skip FormShow once, so that entries
    // and results stay.
    if (m_hiddenByMinimize) {
        m_hiddenByMinimize = false;
        return;
    }
    FormShow();
}

void ReportWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    // Written on every hide, so an ordinary hide resets the flag and the next show runs FormShow
    // again.
    m_hiddenByMinimize = sub && sub->isMinimized();
}

QLineEdit* makeReportEdit(const QString& name, QWidget* parent, const QString& hint) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (!hint.isEmpty())
        edit->setToolTip(hint);
    return edit;
}

QPushButton* makeReportButton(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

GridColumn reportColumn(const QString& field, int width, GridColumn::Footer footer, const QString& footerText,
                        const QString& title) {
    GridColumn c;
    c.field = field;
    c.title = title.isEmpty() ? field : title;
    c.width = width;
    c.footer = footer;
    c.footerText = footerText;
    return c;
}

const QStringList& customerSearchItems() {
    static const QStringList items = {QStringLiteral("客户名称"), QStringLiteral("地址"),
                                      QStringLiteral("电话"), QStringLiteral("手机"),
                                      QStringLiteral("客户编号")};
    return items;
}

// Returns false only when the lookup itself fails. An unknown customer is reported, the boxes in
// empties are cleared and the result is still true, so callers go on to load their records.
bool showCustomerExact(QWidget* window, const QString& column, const QString& text,
                       const QList<CustomerBox>& fills, const QList<QLineEdit*>& empties) {
    QString error;
    if (!lookupCustomerExact(DM1->ADOall, column, text, &error)) {
        Dialogs::standardError(window, error);
        return false;
    }
    Query* found = DM1->ADOall;
    if (found->isEmpty()) {
        Dialogs::error(window, QStringLiteral("此客户档案信息不存在！"));
        for (QLineEdit* e : empties)
            e->clear();
        return true;
    }
    // When several customers match, the boxes take the values of the first row.
    found->first();
    for (const CustomerBox& box : fills)
        box.edit->setText(found->fieldText(box.column));
    return true;
}

} // namespace sd
