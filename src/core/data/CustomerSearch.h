#pragma once

#include "core/data/TableQuery.h"

#include <QString>

namespace sd {

class Query;

// Every customer, in the table's order.
TableQuery allCustomers();

// The columns of 客户信息 a search may name. A column picked in a combo box is mapped through
// this fixed list; any other text is refused and never reaches a statement.
bool isCustomerSearchColumn(const QString& column);

// Contains-search: all columns of 客户信息 whose `column` is LIKE '%' + text + '%' (the text
// bound as a parameter; wildcards typed keep their meaning), optionally ordered by 客户名称.
// Rows with a null in the column never match.
bool openCustomersContaining(Query* query, const QString& column, const QString& text, bool orderByName,
                             QString* error = nullptr);

// Exact lookup on the scratch query: all columns of 客户信息 whose `column` equals `text`
// untrimmed. 客户编号 is bound as a whole number; text that is not one fails with a message
// and runs no statement.
bool lookupCustomerExact(Query* scratch, const QString& column, const QString& text,
                         QString* error = nullptr);

// "'abc'不是有效的整数值" for a customer number that is not a whole number; empty when it is one.
QString customerNumberError(const QString& text);

} // namespace sd
