#include "core/data/CustomerSearch.h"

#include "core/data/Query.h"
#include "db/CustomerSearchIndex.h"
#include "db/Database.h"
#include "db/DatabaseBackend.h"
#include "db/ServerCustomerSearchIndex.h"

#include <QStringList>

namespace sd {

bool isCustomerSearchColumn(const QString& column) {
    static const QStringList columns = {QStringLiteral("客户编号"), QStringLiteral("客户名称"),
                                        QStringLiteral("身份证号"), QStringLiteral("电话"),
                                        QStringLiteral("手机"),     QStringLiteral("地址"),
                                        QStringLiteral("出生年")};
    return columns.contains(column);
}

TableQuery allCustomers() {
    return {QStringLiteral("客户信息")};
}

bool openCustomersContaining(Query* query, const QString& column, const QString& text, bool orderByName,
                             QString* error) {
    // A search that cannot run leaves no earlier result behind; one that runs replaces it.
    if (!isCustomerSearchColumn(column)) {
        query->close();
        if (error)
            *error = QStringLiteral("无效的查找列：") + column;
        return false;
    }
    // The index's check and the search share one read of the file.
    const ReadSnapshot snapshot(query->database());
    TableQuery customers = allCustomers();
    customers.where = query->database().backend().containsMatch(column);
    customers.params = {text};
    // The n-gram index narrows the rows the like reads; without it (a read-only old database, a
    // clerk's login on a server its owner has not upgraded yet) or for a text without grams the like
    // scans the table.
    Database& db = query->database();
    if (isCustomerGramColumn(column) && customerSearchIndexReady(db)) {
        if (std::optional<GramCondition> grams = db.backend().isServer()
                                                     ? serverCustomerGramCondition(column, text)
                                                     : customerGramCondition(column, text)) {
            customers.where += QStringLiteral(" and ") + grams->where;
            customers.params += grams->params;
        }
    }
    // Sorting the few matches beats walking the name index and looking up every customer in turn,
    // which is what the planner would choose for a search on another column.
    if (orderByName)
        customers.orderBy = query->database().backend().unindexedOrder(QStringLiteral("客户名称"));
    return query->openTable(customers, error);
}

QString customerNumberError(const QString& text) {
    bool ok = false;
    text.toLongLong(&ok);
    if (ok && !text.trimmed().isEmpty() && text.trimmed() == text)
        return {};
    return QStringLiteral("'") + text + QStringLiteral("'不是有效的整数值");
}

bool lookupCustomerExact(Query* scratch, const QString& column, const QString& text, QString* error) {
    // A lookup that cannot run leaves no earlier result behind; one that runs replaces it.
    auto refuse = [&](const QString& problem) {
        scratch->close();
        if (error)
            *error = problem;
        return false;
    };
    if (!isCustomerSearchColumn(column))
        return refuse(QStringLiteral("无效的查找列：") + column);
    QVariant value = text;
    if (column == QStringLiteral("客户编号")) {
        QString problem = customerNumberError(text);
        if (!problem.isEmpty())
            return refuse(problem);
        value = text.toLongLong();
    }
    TableQuery customers = allCustomers();
    customers.where = column + QStringLiteral("=?");
    customers.params = {value};
    return scratch->openTable(customers, error);
}

} // namespace sd
