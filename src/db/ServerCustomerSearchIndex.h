#pragma once

#include "db/CustomerSearchIndex.h"

#include <QString>
#include <optional>

namespace sd {

class Database;

// The server's form of the customer search index: two functions giving the grams of a stored text
// and of a typed term (the same grams as the file's index: ASCII letters folded, as the ilike folds
// them in the text columns' collation "C") and a GIN index per searched column on the grams of that column.
// The server keeps the indexes itself with every write, whoever makes it; a search asks for the rows whose
// grams hold the term's and lets the ilike decide.

// The functions and indexes, for a new empty database.
QString serverCustomerSearchIndexSql();

// True when the functions are there as this version makes them and each column's index is valid.
bool serverCustomerSearchIndexReady(Database& db);

// Whether the logged-in role may make the index (the owner of 客户信息, with the right to create in
// its schema); a clerk's login may not, and searches by scan.
bool mayCreateServerCustomerSearchIndex(Database& db);

// Makes the functions and indexes again (an outdated one is replaced), inside the caller's
// transaction.
bool createServerCustomerSearchIndex(Database& db, QString* error = nullptr);

// The condition that narrows a contains-search of `column` to the candidates; none when the column
// is not indexed or the term has no gram (then the search scans).
std::optional<GramCondition> serverCustomerGramCondition(const QString& column, const QString& text);

} // namespace sd
