// links: data
#include "common/ProgramFolder.h"
#include "core/data/CustomerSearch.h"
#include "core/masterdata/CustomerStore.h"
#include "db/Compaction.h"
#include "db/CustomerSearchIndex.h"
#include "db/DatabasePassword.h"
#include "support/CustomerSearchSupport.h"
#include "support/DataSupport.h"
#include "support/TestMain.h"

#include <QTest>

using namespace sd;

namespace {

// Reference answer for the search tests: a plain like over the whole table, without the gram
// index. The text is bound, yet its % and _ still act as wildcards, since the pattern is put
// together inside SQL; the column is pasted in, so it must be a real column name.
QList<qint64> liked(sdtest::ProgramFolderFixture& fx, const QString& column, const QString& text) {
    QList<qint64> numbers;
    for (const QVariantList& row : fx.rows(QStringLiteral("select 客户编号 from 客户信息 where ") + column +
                                               QStringLiteral(" like '%' || ? || '%' order by 客户编号"),
                                           {text}))
        numbers << row.value(0).toLongLong();
    return numbers;
}

// What the index holds, to compare with one built afresh from the table.
QList<QVariantList> indexRows(sdtest::ProgramFolderFixture& fx) {
    // Ordered by both columns, so two indexes holding the same pairs compare equal whatever order
    // the pairs were written in.
    return fx.rows(QStringLiteral("select 片段, 客户 from 客户查找片段 order by 片段, 客户"));
}

// The kept rows must be read before the rebuild replaces them. Afterwards the fixture holds the
// rebuilt index, so whatever the caller does next starts from a fresh one. A failed check here
// leaves only this helper, but the running test still counts as failed.
void compareWithRebuilt(sdtest::ProgramFolderFixture& fx) {
    const QList<QVariantList> kept = indexRows(fx);
    QString error;
    QVERIFY2(buildCustomerSearchIndex(fx.db(), &error), qPrintable(error));
    QCOMPARE(kept, indexRows(fx));
}

} // namespace

// Each test that touches a database makes its own fixture, so an index dropped or changed in one
// cannot reach the next.
class TestCustomerSearchIndex : public QObject {
    Q_OBJECT
private slots:
    void sameRowsAsLike_data();
    void sameRowsAsLike();
    void gramsOfATerm();
    void keptWithEveryChange();
    void oldDatabaseGetsIndexAtOpen();
    void compactionOfRenumberedCustomers();
    void readinessFollowsOtherConnections();
};

// The expected numbers are customer numbers in ascending order, as liked() returns them; a new row
// must keep that order because the lists are compared as they stand.
void TestCustomerSearchIndex::sameRowsAsLike_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("indexed"); // the term has grams, so the index narrows the search
    QTest::addColumn<QList<qint64>>("expected");
    const QString name = QStringLiteral("客户名称");
    const QString address = QStringLiteral("地址");
    const QString phone = QStringLiteral("电话");
    const QString mobile = QStringLiteral("手机");
    QTest::newRow("Chinese pair") << name << QStringLiteral("宝敏") << true << QList<qint64>{1, 2, 6};
    QTest::newRow("pair reversed") << name << QStringLiteral("敏宝") << true << QList<qint64>{5};
    QTest::newRow("outside the BMP") << name << QStringLiteral("𠮷敏") << true << QList<qint64>{4};
    QTest::newRow("case folded") << name << QStringLiteral("lab") << true << QList<qint64>{3, 6};
    QTest::newRow("one character") << name << QStringLiteral("敏") << true << QList<qint64>{1, 2, 4, 5, 6};
    QTest::newRow("one letter, other case") << name << QStringLiteral("B") << true << QList<qint64>{3, 6};
    QTest::newRow("not found") << name << QStringLiteral("宝宝") << true << QList<qint64>{};
    QTest::newRow("% in the text") << address << QStringLiteral("镇100%村") << true << QList<qint64>{2};
    QTest::newRow("% as wildcard") << address << QStringLiteral("清水%村") << true << QList<qint64>{1, 2};
    QTest::newRow("_ as wildcard") << address << QStringLiteral("北_街") << true << QList<qint64>{3, 4};
    QTest::newRow("_ between grams") << address << QStringLiteral("水镇_村") << true << QList<qint64>{1};
    // A lone wildcard leaves no character to make a gram from, so no condition comes back and the
    // scan answers with all six customers.
    QTest::newRow("only wildcards") << address << QStringLiteral("%") << false
                                    << QList<qint64>{1, 2, 3, 4, 5, 6};
    QTest::newRow("empty") << address << QString() << false << QList<qint64>{1, 2, 3, 4, 5, 6};
    QTest::newRow("past the positions")
        << address << QStringLiteral("清水镇") << true << QList<qint64>{1, 2, 6};
    QTest::newRow("four digits") << phone << QStringLiteral("0630") << true << QList<qint64>{1, 2, 5};
    // The run of digits is only three long, yet the term is indexed: the sign beside a digit makes
    // a pair that is not all digits. The bare 555 of the next row has no such pair and falls back
    // to the scan.
    QTest::newRow("digits and sign") << phone << QStringLiteral("-555") << true << QList<qint64>{1};
    QTest::newRow("three digits") << phone << QStringLiteral("555") << false << QList<qint64>{1, 6};
    QTest::newRow("digit run across a sign") << mobile << QStringLiteral("63-0") << true << QList<qint64>{6};
    // Five digits give two overlapping runs, 0063 and 0630.
    QTest::newRow("mobile five digits") << mobile << QStringLiteral("00630") << true << QList<qint64>{1, 5};
}

// The index only narrows: every search answers exactly what the like over the whole table does.
void TestCustomerSearchIndex::sameRowsAsLike() {
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(bool, indexed);
    QFETCH(QList<qint64>, expected);
    sdtest::ProgramFolderFixture fx;
    sdtest::addSearchCustomers(fx);
    QVERIFY(customerSearchIndexReady(fx.db()));
    // The rows found would be the same with or without narrowing, so only this check tells whether
    // the term really goes through the index.
    QCOMPARE(customerGramCondition(column, text).has_value(), indexed);
    QCOMPARE(liked(fx, column, text), expected);
    QCOMPARE(sdtest::searchedCustomers(column, text), expected);
    // Without the index (an old database opened read-only) the same rows, by a scan.
    QVERIFY(dropCustomerSearchIndex(fx.db()));
    QCOMPARE(sdtest::searchedCustomers(column, text), expected);
}

// Grams are pairs of neighbouring characters with ASCII letters in lower case, so AbC gives ab and
// bc. Searches and index must cut text the same way, or a customer would be missed.
void TestCustomerSearchIndex::gramsOfATerm() {
    QCOMPARE(customerSearchGrams(QStringLiteral("宝敏")), QStringList{QStringLiteral("宝敏")});
    QCOMPARE(customerSearchGrams(QStringLiteral("AbC")),
             (QStringList{QStringLiteral("ab"), QStringLiteral("bc")}));
    // Pairs of digits are too common to help; runs of four digits stand in for them.
    QCOMPARE(customerSearchGrams(QStringLiteral("13800")),
             (QStringList{QStringLiteral("1380"), QStringLiteral("3800")}));
    // Wildcards split the term, as no gram may reach across a place where other text can stand. A
    // piece of one character, here c, is a gram by itself.
    QCOMPARE(customerSearchGrams(QStringLiteral("a1_2b%c")),
             (QStringList{QStringLiteral("a1"), QStringLiteral("2b"), QStringLiteral("c")}));
    // The first character takes two UTF-16 units, so cutting by QChar would tear it apart; the
    // pair must stay whole.
    QCOMPARE(customerSearchGrams(QStringLiteral("𠮷敏")), QStringList{QStringLiteral("𠮷敏")});
}

// Every way a customer changes keeps the index as a rebuild from the table would make it; a change
// that fails leaves it as it was.
void TestCustomerSearchIndex::keptWithEveryChange() {
    sdtest::ProgramFolderFixture fx;
    sdtest::addSearchCustomers(fx);
    compareWithRebuilt(fx);

    CustomerRecord c;
    c.number = QStringLiteral("7");
    // The pair 六六 occurs twice in this name, so a gram repeated within one text is covered too.
    c.name = QStringLiteral("赵六六六");
    c.phone = QStringLiteral("88886666");
    c.address = QStringLiteral("西街");
    c.startDate = QDate(2024, 1, 2);
    QString error;
    QVERIFY2(addCustomer(fx.db(), c, &error), qPrintable(error));
    QCOMPARE(sdtest::searchedCustomers(QStringLiteral("客户名称"), QStringLiteral("六六")), QList<qint64>{7});
    compareWithRebuilt(fx);

    c.name = QStringLiteral("赵七");
    // The old number and the new one share no run of four digits, so any gram left over from
    // 88886666 would show up in the comparison with the rebuild.
    c.phone = QStringLiteral("12345");
    QVERIFY2(updateCustomer(fx.db(), c, nullptr, &error), qPrintable(error));
    QCOMPARE(sdtest::searchedCustomers(QStringLiteral("客户名称"), QStringLiteral("六六")), QList<qint64>{});
    QCOMPARE(sdtest::searchedCustomers(QStringLiteral("电话"), QStringLiteral("2345")), QList<qint64>{7});
    compareWithRebuilt(fx);

    // Plain SQL, without addCustomer or updateCustomer, has to keep the index as well. Both
    // right-hand sides read the old row: the address takes the old mobile number although that
    // column becomes null in the same statement.
    fx.exec(QStringLiteral("update 客户信息 set 地址 = 手机, 手机 = null where 客户编号 = 1"));
    fx.exec(QStringLiteral("delete from 客户信息 where 客户编号 = 2"));
    // Customer 1 is still found by name, since only the address and mobile number changed;
    // customer 2 is gone.
    QCOMPARE(sdtest::searchedCustomers(QStringLiteral("客户名称"), QStringLiteral("宝敏")),
             (QList<qint64>{1, 6}));
    compareWithRebuilt(fx);

    const QList<QVariantList> before = indexRows(fx);
    {
        Transaction tx(fx.db());
        fx.exec(QStringLiteral("update 客户信息 set 客户名称 = '失败' where 客户编号 = 3"));
        fx.exec(QStringLiteral("delete from 客户信息 where 客户编号 = 4"));
        fx.exec(QStringLiteral("insert into 客户信息 (客户编号, 客户名称) values (9, '回滚')"));
    } // rolled back
    // Update, delete and insert each touched the index inside the transaction, so equal rows show
    // that the grams were rolled back together with the customers.
    QCOMPARE(indexRows(fx), before);
    // A statement that fails part way through takes its grams with it.
    QVERIFY(
        !fx.db().exec(QStringLiteral("insert into 客户信息 (客户编号, 客户名称) select 10, '半途' union all "
                                     "select 11, abs(-9223372036854775807 - 1)")));
    // SQLite's abs() raises an integer overflow for the smallest 64-bit integer, whose positive
    // does not fit, so the row numbered 11 fails the whole insert and the valid row 10 must leave
    // nothing behind either.
    QCOMPARE(indexRows(fx), before);
    compareWithRebuilt(fx);
}

void TestCustomerSearchIndex::oldDatabaseGetsIndexAtOpen() {
    sdtest::ProgramFolderFixture fx;
    sdtest::addSearchCustomers(fx);
    QVERIFY(dropCustomerSearchIndex(fx.db()));
    // An index made differently (another version) under the same name is made again.
    fx.exec(QStringLiteral("create table 客户查找片段 (片段 text, 客户 integer)"));
    // A table of the right name is there, so readiness has to depend on more than the name.
    QVERIFY(!customerSearchIndexReady(fx.db()));

    QStringList busy;
    sdtest::recordLongWork(fx.dm(), &busy);
    QString error;
    QVERIFY2(fx.dm()->connectDatabase(&error), qPrintable(error));
    QCOMPARE(busy, QStringList{QStringLiteral("正在建立客户查找索引，请稍候……")});
    QVERIFY(customerSearchIndexReady(fx.db()));
    QCOMPARE(sdtest::searchedCustomers(QStringLiteral("客户名称"), QStringLiteral("宝敏")),
             (QList<qint64>{1, 2, 6}));
    compareWithRebuilt(fx);

    // Once there, it is not built again.
    QVERIFY2(fx.dm()->connectDatabase(&error), qPrintable(error));
    // The recorder is still attached, so a second build would have made this 2.
    QCOMPARE(busy.size(), 1);
}

// A customer table without its indexes is copied with new rowids; the copy must not keep an index
// keyed on the old ones.
void TestCustomerSearchIndex::compactionOfRenumberedCustomers() {
    sdtest::ProgramFolderFixture fx;
    sdtest::addSearchCustomers(fx);
    // All names are fetched into a list before the first drop, so no query is still reading the
    // schema while it changes.
    for (const QVariantList& index :
         fx.rows(QStringLiteral("select name from sqlite_master where type='index' and tbl_name='客户信息'")))
        fx.exec(QStringLiteral("drop index \"%1\"").arg(index.value(0).toString()));
    // The gap matters: without it the copied rows could get the same rowids again, and a stale
    // index would go unnoticed.
    fx.exec(QStringLiteral("delete from 客户信息 where 客户编号 = 1"));
    fx.dm()->disconnectDatabase();
    QString error;
    QVERIFY2(CompactDatabaseFile(databasePath(), kDefaultDatabasePassword, &error), qPrintable(error));

    {
        // Opened directly and not through connectDatabase, which would build the missing index and
        // hide whether the copy had kept the old one.
        Database copy;
        QVERIFY(copy.open(databasePath(), kDefaultDatabasePassword));
        QVERIFY(!customerSearchIndexReady(copy));
    }
    QVERIFY2(fx.dm()->connectDatabase(&error), qPrintable(error));
    // The index built at this connect follows the new rowids: the usual 1, 2, 6 without the
    // deleted customer 1.
    QCOMPARE(sdtest::searchedCustomers(QStringLiteral("客户名称"), QStringLiteral("宝敏")),
             (QList<qint64>{2, 6}));
    QCOMPARE(sdtest::searchedCustomers(QStringLiteral("电话"), QStringLiteral("0630")),
             (QList<qint64>{2, 5}));
}

// Whether the index is there is remembered between searches; a schema change made through another
// connection (the sqlite shell, another program) must still be seen by the next search.
void TestCustomerSearchIndex::readinessFollowsOtherConnections() {
    sdtest::ProgramFolderFixture fx;
    sdtest::addSearchCustomers(fx);
    const QList<qint64> expected{1, 2, 6};
    // This first search makes the connection remember that the index is there, which the drop
    // below must overturn.
    QCOMPARE(sdtest::searchedCustomers(QStringLiteral("客户名称"), QStringLiteral("宝敏")), expected);
    {
        Database other;
        QVERIFY(other.open(databasePath(), kDefaultDatabasePassword));
        QVERIFY(dropCustomerSearchIndex(other));
    }
    QVERIFY(!customerSearchIndexReady(fx.db()));
    // The search has to fall back to the scan; relying on the remembered state would query a table
    // that no longer exists.
    QCOMPARE(sdtest::searchedCustomers(QStringLiteral("客户名称"), QStringLiteral("宝敏")), expected);
    {
        Database other;
        QVERIFY(other.open(databasePath(), kDefaultDatabasePassword));
        QString error;
        QVERIFY2(createCustomerSearchIndex(other, &error), qPrintable(error));
    }
    QVERIFY(customerSearchIndexReady(fx.db()));
    QCOMPARE(sdtest::searchedCustomers(QStringLiteral("客户名称"), QStringLiteral("宝敏")), expected);
    // The index made through the other connection must also hold the right grams, not just count
    // as ready.
    compareWithRebuilt(fx);
}

SD_TEST_MAIN(TestCustomerSearchIndex)
#include "test_customersearchindex.moc"
