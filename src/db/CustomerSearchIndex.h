#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace sd {

class Database;

// An n-gram index of the customer columns that windows search with "contains" (客户名称, 地址,
// 电话, 手机), in tables and triggers of its own beside the shop's eight tables. It only narrows
// the candidates of a `like '%' || ? || '%'` search; the like itself still decides.
//
// Each text gives its characters and pairs of characters (ASCII folded to lower case, as like
// compares) except digits and pairs of two digits, and its runs of four digits. A text longer than the
// position table is marked so that it is always a candidate. The triggers keep the index in the same
// transaction as every insert, edit and delete of a customer, whoever writes it.

// The tables and triggers, for a new empty database.
QString customerSearchIndexSql();

// True when the index is there exactly as this version makes it (then it is complete: it is only
// ever made in one transaction with its contents). On a server: its form of the index
// (ServerCustomerSearchIndex.h).
bool customerSearchIndexReady(Database& db);

// Makes the index (dropping an outdated one) and fills it from 客户信息, all or none.
bool buildCustomerSearchIndex(Database& db, QString* error = nullptr);
// The same inside the caller's transaction; on a server, its form of the index.
bool createCustomerSearchIndex(Database& db, QString* error = nullptr);

// Removes the index from the database `schema` ("main", or an attached one); no error when absent.
bool dropCustomerSearchIndex(Database& db, const QString& schema = QStringLiteral("main"),
                             QString* error = nullptr);

// A file another program wrote may carry triggers and views that run with every change of the shop's
// rows. Drops every view and every trigger that is not one of the index's, exactly as this version
// makes it (a trigger of the index with another body goes too; the index is then made again at open).
bool dropForeignTriggersAndViews(Database& db, QString* error = nullptr);

// True when the index covers `column` of 客户信息.
bool isCustomerGramColumn(const QString& column);

// "rowid in (…)" with its parameters: the customers that may contain `text` in `column`, for a
// contains-search whose like pattern is '%' || text || '%'. None when the column is not indexed or
// the text holds no gram (only digits, fewer than four in a row; only wildcards): the search then
// scans.
struct GramCondition {
    QString where;
    QVariantList params;
};
std::optional<GramCondition> customerGramCondition(const QString& column, const QString& text);

// The grams looked up for `text` (without the column's prefix), for tests.
QStringList customerSearchGrams(const QString& text);

} // namespace sd
