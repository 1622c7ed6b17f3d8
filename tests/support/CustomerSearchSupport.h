#pragma once

#include "core/data/CustomerSearch.h"
#include "core/data/DM1.h"
#include "core/data/Query.h"

#include <QList>
#include <QTest>
#include <algorithm>

namespace sdtest {

// The 客户编号 a contains-search of `column` finds, as the windows run it (on ADOQuery5), in order.
inline QList<qint64> searchedCustomers(const QString& column, const QString& text) {
    QString error;
    if (!sd::openCustomersContaining(sd::DM1->ADOQuery5, column, text, false, &error))
        qWarning("search failed: %s", qPrintable(error));
    QList<qint64> numbers;
    const int numberColumn = sd::DM1->ADOQuery5->columnIndex(QStringLiteral("客户编号"));
    for (int row = 0; row < sd::DM1->ADOQuery5->recordCount(); ++row)
        numbers << sd::DM1->ADOQuery5->value(row, numberColumn).toLongLong();
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace sdtest
