/*
 * Fills a form's customer fields from the customer records in two ways. lookup() takes an exact
 * match through DM1->ADOall and copies the columns its rule names. search() opens a list of
 * partial matches in DM1->ADOQuery5 and shows it, and pick() later copies that query's current
 * row, so ADOQuery5 must not be reopened for something else in between. Both ways switch the save
 * button according to whether a customer was found.
 */
#include "transactions/CustomerLookup.h"

#include "data/CustomerSearch.h"
#include "data/DM1.h"
#include "ui/DBGrid.h"
#include "ui/Dialogs.h"

#include <QEvent>
#include <QLineEdit>
#include <QTableView>

namespace sd {

CustomerLookup::CustomerLookup(QWidget* window, const Setup& setup)
    : QObject(window), m_window(window), m_setup(setup) {
    // A setup without a grid is accepted here, but search() uses the grid and the pick list
    // unchecked, so a form that searches must supply both.
    if (m_setup.grid) {
        connect(m_setup.grid, &DBGrid::doubleClicked, this, &CustomerLookup::gridDoubleClicked);
    }
}

void CustomerLookup::setUpPickGrid(DBGrid* grid) {
    grid->setDataSource(DM1->DataSource5);
    // These are just the columns on display; pick() also reads 客户编号, 身份证号 and 出生年 from the query.
    QList<GridColumn> columns;
    for (const QString& field :
         {QStringLiteral("客户名称"), QStringLiteral("地址"), QStringLiteral("电话"), QStringLiteral("手机")})
        columns << GridColumn(field, field);
    grid->setColumns(columns);
    grid->setReadOnly(true);
    grid->setAutoFitColWidths(true);
}

bool CustomerLookup::lookup(const Rule& rule) {
    Query* q = DM1->ADOall;
    QString error;
    // A failed query returns before the form is touched: the fields and the save button keep their
    // state.
    if (!lookupCustomerExact(q, rule.column, rule.source->text(), &error)) {
        Dialogs::standardError(m_window, error);
        return false;
    }
    if (q->isEmpty()) {
        Dialogs::message(m_window, m_setup.notFoundCaption, m_setup.notFoundText, Dialogs::Icon::Error);
        // Without a customer, saving is blocked and the edits named in the rule are emptied, so no
        // details of an earlier customer remain in them.
        m_setup.saveButton->setEnabled(false);
        for (QLineEdit* edit : rule.clear)
            edit->clear();
        return false;
    }
    // If several records match, the first one is used.
    q->first();
    for (const auto& [edit, column] : rule.fill)
        edit->setText(q->fieldText(column));
    m_setup.saveButton->setEnabled(true);
    m_setup.nextFocus->setFocus(Qt::OtherFocusReason);
    return true;
}

void CustomerLookup::search(const QString& column, QLineEdit* edit) {
    QString error;
    if (!openCustomersContaining(DM1->ADOQuery5, column, edit->text(), true, &error)) {
        Dialogs::standardError(m_window, error);
        return;
    }
    // Shown before the focus is set, as a hidden widget cannot take it.
    m_setup.pickList->show();
    m_setup.pickList->raise();
    m_setup.grid->view()->setFocus(Qt::OtherFocusReason);
}

void CustomerLookup::pick() {
    Query* q = DM1->ADOQuery5;
    // An empty result disables saving again, and the assignments below then empty the fields.
    m_setup.saveButton->setEnabled(true);
    if (q->recordCount() == 0)
        m_setup.saveButton->setEnabled(false);
    const Edits& e = m_setup.edits;
    // fieldText is empty when there is no current row.
    e.name->setText(q->fieldText(QStringLiteral("客户名称")));
    e.address->setText(q->fieldText(QStringLiteral("地址")));
    e.phone->setText(q->fieldText(QStringLiteral("电话")));
    e.number->setText(q->fieldText(QStringLiteral("客户编号")));
    e.mobile->setText(q->fieldText(QStringLiteral("手机")));
    // contact goes with 身份证号 and taxNumber with 出生年. saveSale and saveRepair write these two under
    // the same pairs, so a change here must be made there too.
    e.contact->setText(q->fieldText(QStringLiteral("身份证号")));
    e.taxNumber->setText(q->fieldText(QStringLiteral("出生年")));
    m_setup.nextFocus->setFocus(Qt::OtherFocusReason);
    hidePickList();
}

void CustomerLookup::hidePickList() {
    m_setup.pickList->hide();
}

} // namespace sd
