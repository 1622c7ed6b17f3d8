/*
 * Supplies the shared window base and the widget builders from which the query windows are put
 * together. ReportWindow delays FormShow() to the first showing and adjusts its MDI frame once;
 * the free functions create named controls and arrange them. The customer lookup goes through the
 * shared DM1->ADOall query, so its result replaces whatever that query held before.
 */
#include "gui/reports/ReportWidgets.h"

#include "core/data/CustomerSearch.h"
#include "core/data/DM1.h"
#include "gui/ui/Dialogs.h"
#include "gui/ui/FirstShow.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace sd {

ReportRadioGroup::ReportRadioGroup(const QString& name, const QString& caption, const QStringList& items,
                                   int columns, QWidget* parent)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this)) {
    setObjectName(name);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 2, 6, 2);
    // Guards the division and remainder below against a column count of zero or less.
    columns = qMax(1, columns);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        button->setObjectName(name + QStringLiteral("_%1").arg(i));
        // The button group id equals the item index, which is what lets itemIndex() return
        // checkedId() directly. With 2 columns, item 3 lands in row 1, column 1.
        m_group->addButton(button, i);
        m_buttons << button;
        grid->addWidget(button, i / columns, i % columns);
    }
}

// Gives -1 while no item is checked, which is the state after construction.
int ReportRadioGroup::itemIndex() const {
    return m_group->checkedId();
}

// An index out of range finds no button, and the current choice stays.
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
    // FormShow() is pure virtual and cannot be called from this constructor; the lambda runs it
    // later, when the derived object is complete.
    onFirstShow(this, [this] { FormShow(); });
}

void ReportWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The flag is set only once an MDI subwindow is found as parent, so a showing without one
    // leaves the step open for a later showing. It is set before the window flags change, so a
    // show event caused by that change cannot repeat the step.
    if (!m_framed) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            m_framed = true;
            sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        }
    }
}

QDateEdit* makeReportDatePicker(const QString& name, QWidget* parent) {
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return picker;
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
    // An empty title counts as not given, so a column cannot be made with a blank heading this
    // way.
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

// Each field takes three grid columns: a field at column 1 puts its label in 3, its edit in 4 and
// its button in 5. Only the edit columns stretch when there is room to spare.
void layOutCriteria(QGroupBox* box, const QList<CriteriaField>& fields) {
    auto* grid = new QGridLayout(box);
    for (const CriteriaField& f : fields) {
        grid->addWidget(new QLabel(f.label, box), f.row, f.column * 3);
        grid->addWidget(f.edit, f.row, f.column * 3 + 1);
        grid->addWidget(f.ok, f.row, f.column * 3 + 2);
        grid->setColumnStretch(f.column * 3 + 1, 1);
        f.edit->setMinimumWidth(90); // three across still fit the designed window width
        f.ok->setFixedWidth(44);
    }
}

ContainsSearch makeContainsSearch(const QString& groupName, QWidget* parent) {
    ContainsSearch c;
    c.group = new QGroupBox(QStringLiteral("模糊查找"), parent);
    c.group->setObjectName(groupName);
    c.combo = new QComboBox(c.group);
    c.combo->setObjectName(QStringLiteral("ComboBox1"));
    c.combo->setEditable(true);
    // Text typed into the combo is not added to its list. The list itself starts empty and is
    // filled by resetContainsColumns().
    c.combo->setInsertPolicy(QComboBox::NoInsert);
    c.label = new QLabel(QStringLiteral("包含"), c.group);
    c.label->setObjectName(QStringLiteral("Label5"));
    c.pattern = makeReportEdit(QStringLiteral("Edit5"), c.group);
    c.find = makeReportButton(QStringLiteral("BitBtn7"), QStringLiteral("查找"), c.group);
    auto* row = new QHBoxLayout(c.group);
    row->addWidget(c.combo);
    row->addWidget(c.label);
    row->addWidget(c.pattern, 1);
    row->addWidget(c.find);
    return c;
}

void resetContainsColumns(QComboBox* combo) {
    // Without clearing, a second reset would list the columns twice.
    combo->clear();
    combo->addItems(customerSearchItems());
    combo->setCurrentIndex(0);
}

// The position is in window coordinates, so the box should be a child of that window. For a window
// of 907 by 605 the width is min(520, 453) = 453, the left edge 907 - 453 - 4 = 450 and the height
// min(300, 302) = 300.
void placePickListTopRight(QWidget* box, const QWidget* window) {
    const int w = qMin(520, window->width() / 2);
    box->setGeometry(window->width() - w - 4, 4, w, qMin(300, window->height() / 2));
    // Brings the box above its sibling widgets, which it overlaps.
    box->raise();
}

DBGrid* makeRecordGrid(const QString& name, QueryModel* source, const QList<GridColumn>& columns,
                       bool autoFitColWidths, QWidget* parent) {
    auto* grid = new DBGrid(parent);
    grid->setObjectName(name);
    grid->setDataSource(source);
    grid->setColumns(columns);
    grid->setReadOnly(true);
    grid->setAutoFitColWidths(autoFitColWidths);
    return grid;
}

QGroupBox* wrapGrid(const QString& name, const QString& caption, DBGrid* grid, QWidget* parent) {
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(2, 2, 2, 2);
    // Adding the grid to the layout makes the box its parent, whatever parent it was created with.
    l->addWidget(grid);
    return box;
}

bool showCustomerExact(QWidget* window, const QString& column, const QString& text,
                       const QList<CustomerBox>& fills, const QList<QLineEdit*>& empties) {
    QString error;
    // When the lookup fails, both `fills` and `empties` keep their text.
    if (!lookupCustomerExact(DM1->ADOall, column, text, &error)) {
        Dialogs::standardError(window, error);
        return false;
    }
    Query* found = DM1->ADOall;
    if (found->isEmpty()) {
        Dialogs::error(window, QStringLiteral("此客户档案信息不存在！"));
        for (QLineEdit* e : empties)
            e->clear();
        // No match still counts as a lookup that ran. Edits listed only in `fills` keep their old
        // text here.
        return true;
    }
    // With several matches only the first record is used.
    found->first();
    for (const CustomerBox& box : fills)
        box.edit->setText(found->fieldText(box.column));
    return true;
}

} // namespace sd
