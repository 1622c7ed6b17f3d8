#include "gui/transactions/CustomerLookup.h"

#include "core/data/CustomerSearch.h"
#include "core/data/DM1.h"
#include "gui/transactions/OwedLabel.h"
#include "gui/ui/CustomerPickList.h"
#include "gui/ui/DBGrid.h"
#include "gui/ui/Dialogs.h"

#include <QEvent>
#include <QLineEdit>
#include <QTableView>

namespace sd {

CustomerLookup::CustomerLookup(QWidget* window, const Setup& setup)
    : QObject(window), m_window(window), m_setup(setup) {
    if (m_setup.grid) {
        connect(m_setup.grid, &DBGrid::doubleClicked, this, &CustomerLookup::gridDoubleClicked);
    }
    // A box changed by hand no longer shows the customer found: saving would mix two customers.
    const Edits& e = m_setup.edits;
    for (QLineEdit* edit : {e.number, e.name, e.contact, e.phone, e.mobile, e.address, e.taxNumber}) {
        if (edit)
            connect(edit, &QLineEdit::textEdited, this, [this] {
                m_setup.saveButton->setEnabled(false);
                if (m_setup.owed)
                    m_setup.owed->forget();
            });
    }
}

bool CustomerLookup::lookup(const Rule& rule) {
    Query* q = DM1->ADOall;
    QString error;
    if (!lookupCustomerExact(q, rule.column, rule.source->text(), &error)) {
        Dialogs::standardError(m_window, error);
        return false;
    }
    if (q->isEmpty()) {
        Dialogs::message(m_window, m_setup.notFoundCaption, m_setup.notFoundText, Dialogs::Icon::Error);
        m_setup.saveButton->setEnabled(false);
        for (QLineEdit* edit : rule.clear)
            edit->clear();
        if (m_setup.owed)
            m_setup.owed->forget();
        return false;
    }
    q->first();
    for (const auto& [edit, column] : rule.fill)
        edit->setText(q->fieldText(column));
    if (m_setup.owed)
        m_setup.owed->showCustomer(m_setup.edits.number->text());
    m_setup.saveButton->setEnabled(true);
    m_setup.nextFocus->setFocus(Qt::OtherFocusReason);
    return true;
}

void CustomerLookup::search(const QString& column, QLineEdit* edit) {
    showCustomerPickList(m_window, column, edit->text(), true, m_setup.pickList, m_setup.grid);
}

void CustomerLookup::pick() {
    m_setup.saveButton->setEnabled(DM1->ADOQuery5->recordCount() != 0);
    const Edits& e = m_setup.edits;
    // Empty boxes when there is no current row.
    fillFromPickedCustomer({{e.name, QStringLiteral("客户名称")},
                            {e.address, QStringLiteral("地址")},
                            {e.phone, QStringLiteral("电话")},
                            {e.number, QStringLiteral("客户编号")},
                            {e.mobile, QStringLiteral("手机")},
                            {e.contact, QStringLiteral("身份证号")},
                            {e.taxNumber, QStringLiteral("出生年")}});
    if (m_setup.owed)
        m_setup.owed->showCustomer(e.number->text());
    m_setup.nextFocus->setFocus(Qt::OtherFocusReason);
    hidePickList();
}

void CustomerLookup::hidePickList() {
    m_setup.pickList->hide();
}

} // namespace sd
