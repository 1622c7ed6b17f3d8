#pragma once

#include "core/data/CustomerSearch.h"
#include "core/data/DM1.h"
#include "core/data/Query.h"
#include "support/DataSupport.h"

#include <QList>
#include <QTest>
#include <algorithm>

namespace sdtest {

// Customers chosen so that grams alone would give wrong answers: mixed case, wildcards stored in the
// text, digit runs next to other characters, a character outside the BMP, nulls, a text longer than
// the file index's positions; then `more` of the same form (客户编号, 客户名称, 电话, 手机, 地址).
inline void addSearchCustomers(ProgramFolderFixture& fx, const QList<QVariantList>& more = {}) {
    const QList<QVariantList> rows = {
        {1, QStringLiteral("张宝敏"), QStringLiteral("0371-5550630"), QStringLiteral("13800630111"),
         QStringLiteral("清水镇东村12号")},
        {2, QStringLiteral("宝敏科技"), QStringLiteral("06305"), QVariant(), QStringLiteral("清水镇100%村")},
        {3, QStringLiteral("O'Brien Lab"), QStringLiteral("777"), QStringLiteral("555"),
         QStringLiteral("北_街")},
        {4, QStringLiteral("王𠮷敏"), QVariant(), QStringLiteral("13912345678"), QStringLiteral("北大街")},
        {5, QStringLiteral("敏宝"), QStringLiteral("(0630)88"), QStringLiteral("13800630"),
         QStringLiteral("大街清水")},
        {6, QStringLiteral("LAB 宝敏"), QStringLiteral("5550"), QStringLiteral("0063-0"),
         QString(QString(1500, QChar(u'北')) + QStringLiteral("清水镇"))},
    };
    for (const QVariantList& r : rows + more)
        fx.exec(QStringLiteral(
                    "insert into 客户信息 (客户编号, 客户名称, 电话, 手机, 地址) values (?, ?, ?, ?, ?)"),
                r);
}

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
