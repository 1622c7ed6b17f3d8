// labels: backends
// links: data
// Results of every size behave alike: small ones are read whole at open, larger ones by rowid as
// they are needed; sums, sorting and edits must not tell the two apart.

#include "support/DataSupport.h"

#include "core/data/Query.h"
#include "core/data/ResultLoader.h"
#include "db/Database.h"
#include "support/TestMain.h"

#include <algorithm>
#include <limits>

using sd::Query;

class TestQueryResults : public QObject {
    Q_OBJECT
private slots:
    // Rowids are put in order by a bitmap when dense and distinct, else by a comparison sort: the
    // same order either way, whether they are kept in 32 bits or (past that range) in 64.
    void rowidsComeInAscendingOrder_data() {
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("dense, shuffled") << QList<qint64>{5, 3, 9, 4, 8, 6, 7, 10, 1, 2};
        QTest::newRow("dense, far from zero, over a word")
            << QList<qint64>{1000070, 1000001, 1000064, 1000063, 1000000, 1000065, 1000002, 1000128};
        QTest::newRow("sparse") << QList<qint64>{900000000, 3, 70000, 12, 5};
        QTest::newRow("a repeated value") << QList<qint64>{4, 2, 3, 2, 1};
        QTest::newRow("negative and positive") << QList<qint64>{2, -1, 0, -3, 1, -2};
        QTest::newRow("dense, past 32 bits")
            << QList<qint64>{5000000003, 5000000001, 5000000002, 4999999999, 5000000000};
        QTest::newRow("the whole range")
            << QList<qint64>{std::numeric_limits<qint64>::max(), 0, std::numeric_limits<qint64>::min(), -1};
    }
    void rowidsComeInAscendingOrder() {
        QFETCH(QList<qint64>, ids);
        std::vector<qint64> expected(ids.begin(), ids.end());
        std::sort(expected.begin(), expected.end());
        sd::RowIds sorted;
        for (const qint64 id : ids)
            sorted.push_back(id);
        sd::sortRowids(sorted);
        QCOMPARE(sorted.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            QCOMPARE(sorted[i], expected[i]);
    }

    void sumsSortsAndEditsAtEverySize_data();
    void sumsSortsAndEditsAtEverySize();
    void pagingIsChosenByTheKindOfQuery_data();
    void pagingIsChosenByTheKindOfQuery();
    void editableQueryReadsTableQueriesOnly();
    void largeResultsShowThePlainStatement_data();
    void largeResultsShowThePlainStatement();
    void gatheredRowidsFollowTheOrder_data();
    void gatheredRowidsFollowTheOrder();
    void rowsFetchedLaterAreCheckedBeforeDeletion();
    void sumsBeyondTheRangeAreNeverWrapped();
    void largeSortsOrderMixedValuesAsSmallOnes_data();
    void largeSortsOrderMixedValuesAsSmallOnes();
    void valuesReadBackAsTheStatementGivesThem_data();
    void valuesReadBackAsTheStatementGivesThem();
};

namespace {

struct Shown {
    QString name;
    qint64 price;
};

QList<Shown> shownRows(Query* q) {
    QList<Shown> rows;
    const int name = q->columnIndex(QStringLiteral("客户名称"));
    const int price = q->columnIndex(QStringLiteral("价格"));
    for (int r = 0; r < q->recordCount(); ++r)
        rows << Shown{q->value(r, name).toString(), q->value(r, price).toLongLong()};
    return rows;
}

void addSales(sdtest::ProgramFolderFixture& fx, int rows) {
    sd::Transaction tx(fx.db());
    sd::Statement st(
        fx.db(), QStringLiteral("insert into dinggou (id, 客户编号, 客户名称, 价格) values (?, ?, ?, ?)"));
    for (int i = 1; i <= rows; ++i) {
        st.reset();
        st.bindAll({i, i % 2, QStringLiteral("客户%1").arg(i), qlonglong(i) * 10000});
        QVERIFY(st.exec());
    }
    QVERIFY(tx.commit());
}

} // namespace

void TestQueryResults::sumsSortsAndEditsAtEverySize_data() {
    QTest::addColumn<int>("rows");
    // Either side of the size read whole at open, and well past it.
    QTest::newRow("small") << 40;
    QTest::newRow("largest read whole") << 1024;
    QTest::newRow("smallest read by rowid") << 1025;
    QTest::newRow("large") << 3000;
}

void TestQueryResults::sumsSortsAndEditsAtEverySize() {
    QFETCH(int, rows);
    sdtest::ProgramFolderFixture fx;
    {
        sd::Transaction tx(fx.db());
        sd::Statement st(fx.db(), QStringLiteral("insert into dinggou (id, 客户编号, 客户名称, 价格, 利润) "
                                                 "values (?, ?, ?, ?, ?)"));
        // Names in reverse of table order; prices with many ties.
        for (int i = 1; i <= rows + 10; ++i) {
            st.reset();
            st.bindAll({i, i > rows ? 0 : 1,
                        QStringLiteral("客户%1").arg(100000 - i, 6, 10, QLatin1Char('0')),
                        qlonglong(i % 7) * 10000 + 5000, qlonglong(i)});
            QVERIFY(st.exec());
        }
        QVERIFY(tx.commit());
    }
    Query* q = fx.dm()->ADOQuery10; // editable
    QVERIFY(q->openTable(
        {QStringLiteral("dinggou"), QStringLiteral("客户编号 = ?"), {1}, QStringLiteral("客户名称")}));
    QCOMPARE(q->recordCount(), rows);
    const int price = q->columnIndex(QStringLiteral("价格"));
    const int profit = q->columnIndex(QStringLiteral("利润"));

    // The statement's order, every row what the table holds.
    QList<Shown> shown = shownRows(q);
    for (int r = 0; r < rows; ++r) {
        const int i = rows - r;
        QCOMPARE(shown[r].name, QStringLiteral("客户%1").arg(100000 - i, 6, 10, QLatin1Char('0')));
        QCOMPARE(shown[r].price, qlonglong(i % 7) * 10000 + 5000);
    }
    auto tableSum = [&](const QString& column) {
        return fx.scalar(QStringLiteral("select sum(%1) from dinggou where 客户编号 = 1").arg(column))
            .toLongLong();
    };
    QCOMPARE(q->columnSum(price), std::optional<qint64>(tableSum(QStringLiteral("价格"))));
    QCOMPARE(q->columnSum(profit), std::optional<qint64>(tableSum(QStringLiteral("利润"))));

    // A sort is stable: rows with equal prices keep the order they were shown in.
    QList<Shown> expected = shown;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Shown& a, const Shown& b) { return a.price > b.price; });
    q->sortRows({{price, Qt::DescendingOrder}});
    shown = shownRows(q);
    QCOMPARE(shown.size(), expected.size());
    for (int r = 0; r < rows; ++r) {
        QCOMPARE(shown[r].name, expected[r].name);
        QCOMPARE(shown[r].price, expected[r].price);
    }
    QCOMPARE(q->columnSum(price), std::optional<qint64>(tableSum(QStringLiteral("价格"))));

    // Sums follow an edit and a deletion of the sorted result.
    q->setCurrentRow(rows / 2);
    q->setFieldValue(price, qlonglong(123450000));
    QVERIFY(q->post());
    QCOMPARE(q->columnSum(price), std::optional<qint64>(tableSum(QStringLiteral("价格"))));
    q->setCurrentRow(0);
    QVERIFY(q->deleteCurrent());
    QCOMPARE(q->recordCount(), rows - 1);
    QCOMPARE(q->columnSum(price), std::optional<qint64>(tableSum(QStringLiteral("价格"))));
    QCOMPARE(q->columnSum(profit), std::optional<qint64>(tableSum(QStringLiteral("利润"))));
}

// Rows are kept as the database gave them and made into values when asked for: every kind of
// value comes back as the statement itself gives it, an empty text stays a text (not a null),
// and a row posted from an edit reads back as it was written.
void TestQueryResults::valuesReadBackAsTheStatementGivesThem_data() {
    QTest::addColumn<bool>("table");
    QTest::addColumn<int>("rows");
    QTest::newRow("statement") << false << 3;
    QTest::newRow("table query, read whole") << true << 3;
    QTest::newRow("table query, read by rowid") << true << 1500;
}

void TestQueryResults::valuesReadBackAsTheStatementGivesThem() {
    QFETCH(bool, table);
    QFETCH(int, rows);
    sdtest::ProgramFolderFixture fx;
    {
        sd::Transaction tx(fx.db());
        sd::Statement st(fx.db(),
                         QStringLiteral("insert into dinggou (id, 客户编号, 客户名称, 电话, 价格, 地址) "
                                        "values (?, ?, ?, ?, ?, ?)"));
        for (int i = 1; i <= rows; ++i) {
            st.reset();
            st.bindAll(
                {i, i % 3 == 0 ? QVariant() : QVariant(-i), QStringLiteral("欧阳%1").arg(i),
                 i % 2 ? QStringLiteral("") : QStringLiteral("1391234%1").arg(i, 4, 10, QLatin1Char('0')),
                 qlonglong(i) * -12345, QVariant()});
            QVERIFY(st.exec());
        }
        QVERIFY(tx.commit());
    }
    const sd::TableQuery sales{QStringLiteral("dinggou"), {}, {}, QStringLiteral("id")};
    const QString sql = table ? QStringLiteral("select * from dinggou order by id")
                              : QStringLiteral("select d.*, 1.5 as 比例 from dinggou d order by id");
    Query* q = table ? fx.dm()->ADOQuery10 /* editable */ : fx.dm()->ADOall;
    QVERIFY(table ? q->openTable(sales) : q->open(sql, {}));
    QCOMPARE(q->recordCount(), rows);
    const int phone = q->columnIndex(QStringLiteral("电话"));
    auto compareWithStatement = [&] {
        sd::Statement st(fx.db(), sql);
        QList<int> at; // the statement's column of each of the result's (a server adds its rowid)
        for (const QString& name : q->columnNames()) {
            at << -1;
            for (int c = 0; c < st.columnCount(); ++c) {
                if (st.columnName(c) == name)
                    at.last() = c;
            }
            QVERIFY2(at.last() >= 0, qPrintable(name));
        }
        for (int r = 0; r < rows; ++r) {
            QVERIFY(st.next());
            for (int c = 0; c < q->columnCount(); ++c) {
                const QVariant expected = st.value(at[c]);
                const QVariant got = q->value(r, c);
                QVERIFY2(got.typeId() == expected.typeId() && got == expected &&
                             got.isNull() == expected.isNull(),
                         qPrintable(QStringLiteral("row %1, %2: %3 for %4")
                                        .arg(r)
                                        .arg(q->columnNames()[c], got.toString(), expected.toString())));
                QCOMPARE(q->rowValues(r)[c], got);
            }
        }
    };
    compareWithStatement();
    QVERIFY(!q->value(0, phone).isNull());
    QCOMPARE(q->value(0, phone).toString(), QString());
    if (!table)
        return;
    // A row scrolled to late, then one edited and posted.
    QCOMPARE(q->value(rows - 1, q->columnIndex(QStringLiteral("客户名称"))).toString(),
             QStringLiteral("欧阳%1").arg(rows));
    q->setCurrentRow(1);
    q->setFieldValue(phone, QStringLiteral("电话０１２"));
    q->setFieldValue(q->columnIndex(QStringLiteral("客户编号")), 7);
    QVERIFY(q->post());
    compareWithStatement();
}

// A table query is read by rowid (and can be edited); a statement is read whole, however plainly
// it selects from one table and however many rows it has. Both open again as they were given.
void TestQueryResults::pagingIsChosenByTheKindOfQuery_data() {
    QTest::addColumn<bool>("table");
    QTest::addColumn<int>("rows");
    QTest::newRow("table query, small") << true << 40;
    QTest::newRow("table query, large") << true << 3000;
    QTest::newRow("statement, small") << false << 40;
    QTest::newRow("statement, large") << false << 3000;
}

void TestQueryResults::pagingIsChosenByTheKindOfQuery() {
    QFETCH(bool, table);
    QFETCH(int, rows);
    sdtest::ProgramFolderFixture fx;
    addSales(fx, rows);
    Query* q = fx.dm()->ADOall;
    const sd::TableQuery odd{
        QStringLiteral("dinggou"), QStringLiteral("客户编号=?"), {1}, QStringLiteral("价格 desc")};
    QCOMPARE(odd.sql(), QStringLiteral("select * from \"dinggou\" where 客户编号=? order by 价格 desc"));
    QVERIFY(table ? q->openTable(odd) : q->open(odd.sql(), odd.params));
    QCOMPARE(q->sql(), odd.sql());
    QCOMPARE(q->params(), odd.params);
    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(q->isLazy(), table);
        QCOMPARE(q->shownRow().isValid(), table);
        QCOMPARE(q->recordCount(), (rows + 1) / 2);
        const int price = q->columnIndex(QStringLiteral("价格"));
        const int last = rows % 2 ? rows : rows - 1;
        QCOMPARE(q->value(0, price).toLongLong(), qlonglong(last) * 10000);
        QCOMPARE(q->value(q->recordCount() - 1, price).toLongLong(), 10000LL);
        if (table) {
            const sd::ShownRow shown = q->shownRow();
            QCOMPARE(shown.table, QStringLiteral("dinggou"));
            QCOMPARE(shown.rowid, qint64(last));
        }
        // What was given last is what opens again, e.g. after the database file was replaced.
        q->close();
        QVERIFY(!q->isOpen());
        QVERIFY(q->open());
    }
    // Neither kind is editable on a query that is not.
    q->setCurrentRow(0);
    q->setFieldValue(q->columnIndex(QStringLiteral("客户名称")), QStringLiteral("改"));
    QCOMPARE(q->state(), Query::State::Browse);
    QVERIFY(!q->deleteCurrent());
    QCOMPARE(fx.scalar(QStringLiteral("select count(*) from dinggou")).toInt(), rows);
}

// An editable query writes to the table its table query reads, and refuses a statement rather
// than show rows it could not write back.
void TestQueryResults::editableQueryReadsTableQueriesOnly() {
    sdtest::ProgramFolderFixture fx;
    addSales(fx, 10);
    Query* q = fx.dm()->ADOQuery10;
    QVERIFY(q->isEditable());
    QVERIFY(q->openTable({QStringLiteral("dinggou"), QStringLiteral("客户编号=?"), {0}}));
    QCOMPARE(q->recordCount(), 5);
    q->setCurrentRow(1); // id 4
    q->setFieldValue(q->columnIndex(QStringLiteral("客户名称")), QStringLiteral("改过"));
    QCOMPARE(q->state(), Query::State::Edit);
    QVERIFY(q->post());
    QCOMPARE(fx.scalar(QStringLiteral("select 客户名称 from dinggou where id=4")).toString(),
             QStringLiteral("改过"));
    QVERIFY(q->deleteCurrent());
    QCOMPARE(fx.scalar(QStringLiteral("select count(*) from dinggou where id=4")).toInt(), 0);
    q->append();
    q->setFieldValue(q->columnIndex(QStringLiteral("id")), 99);
    q->setFieldValue(q->columnIndex(QStringLiteral("客户名称")), QStringLiteral("新"));
    QVERIFY(q->post());
    QCOMPARE(fx.scalar(QStringLiteral("select 客户名称 from dinggou where id=99")).toString(),
             QStringLiteral("新"));

    // The same rows as a statement: refused, the query closed with nothing to write back.
    QString error;
    QVERIFY(!q->open(QStringLiteral("select * from dinggou where 客户编号=?"), {0}, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!q->isOpen());
    QCOMPARE(q->recordCount(), 0);
    // A table query on a missing table fails with the database's message; nothing is read whole.
    QVERIFY(!fx.dm()->ADOall->openTable({QStringLiteral("没有这个表")}, &error));
    QVERIFY2(error.contains(sdtest::serverBackend() ? QStringLiteral("does not exist")
                                                    : QStringLiteral("no such table")),
             qPrintable(error));
    QVERIFY(!fx.dm()->ADOall->isOpen());
}

namespace {

// Sales whose names, prices and addresses are all out of step with the table's order, so that no
// index hands the rows back in the order of the table.
void addShuffledSales(sdtest::ProgramFolderFixture& fx, int rows) {
    sd::Transaction tx(fx.db());
    sd::Statement st(fx.db(), QStringLiteral("insert into dinggou (id, 客户编号, 客户名称, 地址, 价格, 利润) "
                                             "values (?, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= rows; ++i) {
        st.reset();
        st.bindAll({i, i % 3, QStringLiteral("客户%1").arg((i * 7919) % 100003, 6, 10, QLatin1Char('0')),
                    i % 2 ? QStringLiteral("东乡") : QStringLiteral("西村"),
                    qlonglong((i * 37) % 101) * 10000, i % 5 ? QVariant(qlonglong(i)) : QVariant()});
        QVERIFY(st.exec());
    }
    QVERIFY(tx.commit());
}

// 4 000 shuffled sales, opened as `table`; null when the open failed.
Query* openShuffledSales(sdtest::ProgramFolderFixture& fx, const sd::TableQuery& table) {
    addShuffledSales(fx, 4000);
    Query* q = fx.dm()->ADOQuery10;
    return q->openTable(table) ? q : nullptr;
}

} // namespace

// Past the size read whole, the rows come by rowid and the sums from an index where one serves,
// else from the statement itself: the rows, their order and the sums stay those of the plain
// statement.
void TestQueryResults::largeResultsShowThePlainStatement_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("orderBy");
    QTest::newRow("whole table, its own order") << QString() << QVariantList{} << QString();
    QTest::newRow("indexed condition") << QStringLiteral("客户编号>?") << QVariantList{0} << QString();
    QTest::newRow("condition no index serves")
        << QStringLiteral("地址 like '%' || ? || '%'") << QVariantList{QStringLiteral("东")} << QString();
    QTest::newRow("order of an index") << QString() << QVariantList{} << QStringLiteral("客户名称");
    QTest::newRow("condition and order")
        << QStringLiteral("客户编号<?") << QVariantList{2} << QStringLiteral("客户名称 desc");
    QTest::newRow("order of a money column")
        << QString() << QVariantList{} << QStringLiteral("价格 desc, 客户名称");
}

void TestQueryResults::largeResultsShowThePlainStatement() {
    QFETCH(QString, where);
    QFETCH(QVariantList, params);
    QFETCH(QString, orderBy);
    sdtest::ProgramFolderFixture fx;
    const sd::TableQuery table{QStringLiteral("dinggou"), where, params, orderBy};
    Query* q = openShuffledSales(fx, table);
    QVERIFY(q);

    sd::Statement plain(fx.db(), QStringLiteral("select id, 价格 from ") + table.source() +
                                     QStringLiteral(" order by ") +
                                     (orderBy.isEmpty() ? QStringLiteral("rowid") : orderBy));
    plain.bindAll(params);
    const int id = q->columnIndex(QStringLiteral("id"));
    const int price = q->columnIndex(QStringLiteral("价格"));
    int row = 0;
    while (plain.next()) {
        QVERIFY2(row < q->recordCount(), "fewer rows than the statement");
        QCOMPARE(q->value(row, id), plain.value(0));
        QCOMPARE(q->value(row, price), plain.value(1));
        ++row;
    }
    QVERIFY(row > 1024);
    QCOMPARE(q->recordCount(), row);

    sd::Statement sums(fx.db(), QStringLiteral("select sum(价格), sum(利润) from ") + table.source());
    sums.bindAll(params);
    QVERIFY(sums.next());
    QCOMPARE(q->columnSum(price), std::optional<qint64>(sums.value(0).toLongLong()));
    QCOMPARE(q->columnSum(q->columnIndex(QStringLiteral("利润"))),
             std::optional<qint64>(sums.value(1).toLongLong()));
}

// The rowids of a large result are gathered apart from its first rows, by whatever the database
// offers: they come in the result's order, the first rows' included, for an order against the
// table's and for one that is not the rowid's.
void TestQueryResults::gatheredRowidsFollowTheOrder_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("orderBy");
    QTest::newRow("reverse of the table's order")
        << QString() << QVariantList{} << QStringLiteral("rowid desc");
    QTest::newRow("reverse, with an indexed condition")
        << QStringLiteral("客户编号>?") << QVariantList{0} << QStringLiteral("rowid desc");
    QTest::newRow("reverse, in an index's order")
        << QStringLiteral("客户编号>?") << QVariantList{0} << QStringLiteral("客户编号 desc, rowid desc");
    QTest::newRow("an order of an indexed column")
        << QString() << QVariantList{} << QStringLiteral("客户名称 desc");
    QTest::newRow("an order of unindexed columns")
        << QStringLiteral("客户编号<?") << QVariantList{2} << QStringLiteral("价格, 地址 desc, 客户名称");
}

void TestQueryResults::gatheredRowidsFollowTheOrder() {
    QFETCH(QString, where);
    QFETCH(QVariantList, params);
    QFETCH(QString, orderBy);
    sdtest::ProgramFolderFixture fx;
    const sd::TableQuery table{QStringLiteral("dinggou"), where, params, orderBy};
    Query* q = openShuffledSales(fx, table);
    QVERIFY(q);

    QList<qint64> expected;
    sd::Statement plain(fx.db(), QStringLiteral("select rowid from ") + table.source() +
                                     QStringLiteral(" order by ") + orderBy);
    plain.bindAll(params);
    while (plain.next())
        expected << plain.integer(0);
    QVERIFY(plain.isValid() && !plain.hasError());
    QVERIFY(expected.size() > 1025);
    QList<qint64> shown;
    for (int row = 0; row < q->recordCount(); ++row) {
        q->setCurrentRow(row);
        shown << q->shownRow().rowid;
    }
    QCOMPARE(shown, expected);
}

// A row read by rowid long after the result opened is still compared with the table before it
// is deleted.
void TestQueryResults::rowsFetchedLaterAreCheckedBeforeDeletion() {
    sdtest::ProgramFolderFixture fx;
    addShuffledSales(fx, 3000);
    Query* q = fx.dm()->ADOQuery10;
    QVERIFY(q->openTable({QStringLiteral("dinggou")}));
    const int name = q->columnIndex(QStringLiteral("客户名称"));
    q->setCurrentRow(2600);
    QCOMPARE(q->shownRow().rowid, qint64(2601));
    QCOMPARE(q->fieldValue(QStringLiteral("id")).toInt(), 2601);

    fx.exec(QStringLiteral("update dinggou set 客户名称='别人改了' where id=2601"));
    QString error;
    QVERIFY(!q->deleteCurrent(&error));
    QCOMPARE(error, sd::kRecordChanged);
    QCOMPARE(fx.scalar(QStringLiteral("select count(*) from dinggou where id=2601")).toInt(), 1);

    // Shown again as the table now holds it, it can go; the row after it takes its place.
    q->reloadCurrent();
    QCOMPARE(q->value(2600, name).toString(), QStringLiteral("别人改了"));
    QVERIFY(q->deleteCurrent(&error));
    QCOMPARE(fx.scalar(QStringLiteral("select count(*) from dinggou where id=2601")).toInt(), 0);
    QCOMPARE(q->recordCount(), 2999);
    QCOMPARE(q->fieldValue(QStringLiteral("id")).toInt(), 2602);
}

// A footer sum past the 64-bit range of a large result, asked of the database, is reported as such
// on either backend, never shown as a wrapped or rounded figure.
void TestQueryResults::sumsBeyondTheRangeAreNeverWrapped() {
    sdtest::ProgramFolderFixture fx;
    {
        sd::Transaction tx(fx.db());
        sd::Statement st(
            fx.db(), QStringLiteral("insert into dinggou (id, 客户编号, 价格, 利润) values (?, ?, ?, ?)"));
        for (int i = 1; i <= 2000; ++i) {
            st.reset();
            st.bindAll({i, i % 2, qlonglong(10000000000000000), qlonglong(i)});
            QVERIFY(st.exec());
        }
        QVERIFY(tx.commit());
    }
    Query* q = fx.dm()->ADOQuery10;
    QVERIFY(q->openTable({QStringLiteral("dinggou")}));
    const int price = q->columnIndex(QStringLiteral("价格"));
    const int profit = q->columnIndex(QStringLiteral("利润"));
    const int customer = q->columnIndex(QStringLiteral("客户编号"));
    bool overflow = false;
    QCOMPARE(q->columnSum(price, &overflow), std::nullopt);
    QVERIFY(overflow);
    QCOMPARE(q->columnSum(profit, &overflow), std::optional<qint64>(2001000));
    QVERIFY(!overflow);
    QCOMPARE(q->columnSumWhere(price, customer, 1, &overflow), std::nullopt);
    QVERIFY(overflow);
    QCOMPARE(q->columnSumWhere(profit, customer, 1, &overflow), std::optional<qint64>(1000000));
    QVERIFY(!overflow);
}

// A result read by rowid sorts its rows exactly as the same rows read whole: nulls first, numbers
// (whole and with decimals) by value, then text, equal keys in the order they were shown. Rowids
// past 32 bits (every one, or every third among small ones) sort and browse as the small ones do.
void TestQueryResults::largeSortsOrderMixedValuesAsSmallOnes_data() {
    QTest::addColumn<QString>("orderBy");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<int>("wideEvery"); // every wideEvery-th row's rowid is past 32 bits; 0: none
    QTest::newRow("table order, ascending") << QString() << false << 0;
    QTest::newRow("table order, descending") << QString() << true << 0;
    QTest::newRow("by name, ascending") << QStringLiteral("客户名称") << false << 0;
    QTest::newRow("by name, descending") << QStringLiteral("客户名称") << true << 0;
    QTest::newRow("table order, every rowid past 32 bits") << QString() << false << 1;
    QTest::newRow("by name, every third rowid past 32 bits") << QStringLiteral("客户名称") << true << 3;
}

void TestQueryResults::largeSortsOrderMixedValuesAsSmallOnes() {
    QFETCH(QString, orderBy);
    QFETCH(bool, descending);
    QFETCH(int, wideEvery);
    sdtest::ProgramFolderFixture fx;
    if (sdtest::serverBackend())
        QSKIP("a server's column holds values of one type only");
    const int rows = 3000;
    {
        sd::Transaction tx(fx.db());
        sd::Statement st(fx.db(), QStringLiteral("insert into dinggou (rowid, id, 客户名称, 价格, 利润) "
                                                 "values (?, ?, ?, ?, ?)"));
        for (int i = 1; i <= rows; ++i) {
            QVariant price;
            switch (i % 5) {
            case 0:
                break; // null
            case 1:
                price = qlonglong((i * 37) % 101) - 50;
                break;
            case 2:
                price = ((i * 13) % 97) / 4.0 - 10;
                break;
            case 3:
                price = QStringLiteral("价%1").arg((i * 7) % 89);
                break;
            default:
                price = qlonglong(i % 3); // many ties
            }
            const qint64 rowid = wideEvery > 0 && i % wideEvery == 0 ? Q_INT64_C(5000000000) + i : i;
            st.reset();
            // 利润: whole numbers past 32 bits among zeros, in four groups of ties.
            st.bindAll({rowid, i, QStringLiteral("客户%1").arg((i * 7919) % 100003, 6, 10, QLatin1Char('0')),
                        price, qlonglong(i % 4) * Q_INT64_C(3000000000)});
            QVERIFY(st.exec());
        }
        QVERIFY(tx.commit());
    }
    const sd::TableQuery table{QStringLiteral("dinggou"), {}, {}, orderBy};
    Query* lazy = fx.dm()->ADOQuery10;
    Query* whole = fx.dm()->ADOall;
    QVERIFY(lazy->openTable(table));
    QVERIFY(lazy->isLazy());
    if (wideEvery > 0)
        QCOMPARE(fx.scalar(QStringLiteral("select max(rowid) from dinggou")).toLongLong(), 5000000000 + rows);
    QVERIFY(
        whole->open(table.sql() + (orderBy.isEmpty() ? QStringLiteral(" order by rowid") : QString()), {}));
    const int price = lazy->columnIndex(QStringLiteral("价格"));
    const int profit = lazy->columnIndex(QStringLiteral("利润"));
    const int id = lazy->columnIndex(QStringLiteral("id"));
    auto sameRows = [&] {
        QCOMPARE(lazy->recordCount(), rows);
        QCOMPARE(whole->recordCount(), rows);
        for (int r = 0; r < rows; ++r)
            QCOMPARE(lazy->value(r, id), whole->value(r, id));
    };
    sameRows();
    if (QTest::currentTestFailed())
        return;
    const Qt::SortOrder order = descending ? Qt::DescendingOrder : Qt::AscendingOrder;
    for (const auto& keys :
         {QList<QPair<int, Qt::SortOrder>>{{price, order}},
          QList<QPair<int, Qt::SortOrder>>{{profit, Qt::AscendingOrder}, {price, order}}}) {
        lazy->sortRows(keys);
        whole->sortRows(keys);
        sameRows();
        if (QTest::currentTestFailed())
            return;
    }
    // Sorted last by 利润 first: its values past 32 bits in their true order.
    for (int r = 1; r < rows; ++r)
        QVERIFY(lazy->value(r - 1, profit).toLongLong() <= lazy->value(r, profit).toLongLong());
}

SD_TEST_MAIN(TestQueryResults)
#include "test_queryresults.moc"
