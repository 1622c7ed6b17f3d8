#include "core/reports/DayTakings.h"

#include "db/Database.h"

namespace sd {

bool loadDayTakings(Database& db, const QDate& day, DayTakings* out, QString* error) {
    // Summed here, not by sum(): SQLite's fails on an overflow, and a stored amount may be huge.
    Statement st(db, QStringLiteral("select 金额 from 收款记录 where 日期=?"));
    st.bindAll({day.toString(QStringLiteral("yyyy-MM-dd"))});
    DayTakings takings;
    while (st.isValid() && st.next()) {
        ++takings.count;
        if (takings.total)
            takings.total = takings.total->checkedAdd(Money::fromVariant(st.value(0)).value_or(Money()));
    }
    if (!st.isValid() || st.hasError()) {
        if (error)
            *error = st.error();
        return false;
    }
    *out = takings;
    return true;
}

QString dayTakingsText(const DayTakings& takings) {
    return QStringLiteral("当日收款 %1 笔，共 %2 元（含补收欠款）")
        .arg(takings.count)
        .arg(takings.total ? takings.total->toString(2) : kSumOutOfRange);
}

} // namespace sd
