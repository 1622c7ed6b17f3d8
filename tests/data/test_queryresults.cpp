// Results of every size behave alike: small ones are read whole at open, larger ones by rowid as
// they are needed; sums, sorting and edits must not tell the two apart.

#include "support/TestSupport.h"

#include "common/Database.h"
#include "data/Query.h"

#include <algorithm>

using sd::Query;

class TestQueryResults : public QObject {
    Q_OBJECT
private slots:
    void sumsSortsAndEditsAtEverySize_data();
    void sumsSortsAndEditsAtEverySize();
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

QTEST_MAIN(TestQueryResults)
#include "test_queryresults.moc"
