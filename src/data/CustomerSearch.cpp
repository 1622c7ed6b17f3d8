/*
 * Opens a caller's Query on the rows of 客户信息 that match one column, either by substring or by
 * exact value. Both searches first close the query and check the column against one fixed list,
 * then return the result of opening it. Exact lookups by 客户编号 also validate the text as a whole
 * number.
 */
#include "data/CustomerSearch.h"

#include "data/Query.h"

#include <QStringList>

namespace sd {

bool isCustomerSearchColumn(const QString& column) {
    static const QStringList columns = {QStringLiteral("客户编号"), QStringLiteral("客户名称"),
                                        QStringLiteral("身份证号"), QStringLiteral("电话"),
                                        QStringLiteral("手机"),     QStringLiteral("地址"),
                                        QStringLiteral("出生年")};
    return columns.contains(column);
}

bool openCustomersContaining(Query* query, const QString& column, const QString& text, bool orderByName,
                             QString* error) {
    // Closed before the column check, so a refused search leaves an empty query, not the previous
    // result.
    query->close();
    if (!isCustomerSearchColumn(column)) {
        if (error)
            *error = QStringLiteral("无效的查找列：") + column;
        return false;
    }
    // A column name cannot be a bound parameter, so it is joined into the SQL; the list check
    // above must stay ahead of this.
    QString sql =
        QStringLiteral("select * from 客户信息 where ") + column + QStringLiteral(" like '%' || ? || '%'");
    // Sorting the few matches beats walking the name index and looking up every customer in turn,
    // which is what the planner would choose for a search on another column.
    if (orderByName)
        sql += QStringLiteral(" order by +客户名称");
    return query->open(sql, {text}, error);
}

QString customerNumberError(const QString& text) {
    bool ok = false;
    text.toLongLong(&ok);
    // toLongLong tolerates surrounding blanks, so the trimmed comparison is what rejects " 17"
    // while "17" passes.
    if (ok && !text.trimmed().isEmpty() && text.trimmed() == text)
        return {};
    return QStringLiteral("'") + text + QStringLiteral("'不是有效的整数值");
}

bool lookupCustomerExact(Query* scratch, const QString& column, const QString& text, QString* error) {
    scratch->close();
    if (!isCustomerSearchColumn(column)) {
        if (error)
            *error = QStringLiteral("无效的查找列：") + column;
        return false;
    }
    QVariant value = text;
    if (column == QStringLiteral("客户编号")) {
        QString problem = customerNumberError(text);
        if (!problem.isEmpty()) {
            if (error)
                *error = problem;
            return false;
        }
        // Cannot fail here: customerNumberError has already accepted the text.
        value = text.toLongLong();
    }
    return scratch->open(QStringLiteral("select * from 客户信息 where ") + column + QStringLiteral("=?"),
                         {value}, error);
}

} // namespace sd
