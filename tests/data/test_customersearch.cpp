// labels: backends
// links: data
// Contains-searches of customers on both backends: the search index only narrows, so every search
// answers what the plain scan of the window's match does, with the index kept on every change and
// made for a database that lacks it.
#include "core/maintenance/Backup.h"
#include "core/maintenance/Restore.h"
#include "core/masterdata/CustomerStore.h"
#include "db/CustomerSearchIndex.h"
#include "db/DatabaseBackend.h"
#include "db/DatabasePassword.h"
#include "support/CustomerSearchSupport.h"
#include "support/DataSupport.h"
#include "support/TestMain.h"

#include <QTest>

using namespace sd;

namespace {

// Beside the shared customers: letters outside ASCII in either case, a backslash.
const QVariantList kSeventh = {7, QStringLiteral("ÉCOLE ßeta"), QStringLiteral("a\\b"), QVariant(),
                               QStringLiteral("école")};

// The window's match alone, over the whole table.
QList<qint64> scanned(sdtest::ProgramFolderFixture& fx, const QString& column, const QString& text) {
    QList<qint64> numbers;
    for (const QVariantList& row :
         fx.rows(QStringLiteral("select 客户编号 from 客户信息 where ") +
                     fx.db().backend().containsMatch(column) + QStringLiteral(" order by 客户编号"),
                 {text}))
        numbers << row.value(0).toLongLong();
    return numbers;
}

// The database as a version without the index left it.
void dropIndex(sdtest::ProgramFolderFixture& fx) {
    if (!sdtest::serverBackend()) {
        QVERIFY(dropCustomerSearchIndex(fx.db()));
        return;
    }
    for (const QString& column :
         {QStringLiteral("客户名称"), QStringLiteral("地址"), QStringLiteral("电话"), QStringLiteral("手机")})
        fx.exec(QStringLiteral("drop index \"ix_客户信息_%1_查找\"").arg(column));
    QVERIFY(fx.db().execScript(
        QStringLiteral("drop function \"客户查找片段\"(text); drop function \"客户查找词片段\"(text)")));
}

} // namespace

class TestCustomerSearch : public QObject {
    Q_OBJECT
private slots:
    void sameRowsAsScan_data();
    void sameRowsAsScan();
    void foundRightAfterEveryChange();
    void databaseWithoutIndexGetsItAtConnect();
    void restoreKeepsSearchRight();
};

void TestCustomerSearch::sameRowsAsScan_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qint64>>("expected");
    const QString name = QStringLiteral("客户名称");
    const QString address = QStringLiteral("地址");
    const QString phone = QStringLiteral("电话");
    const QString mobile = QStringLiteral("手机");
    QTest::newRow("Chinese pair") << name << QStringLiteral("宝敏") << QList<qint64>{1, 2, 6};
    QTest::newRow("pair reversed") << name << QStringLiteral("敏宝") << QList<qint64>{5};
    QTest::newRow("outside the BMP") << name << QStringLiteral("𠮷敏") << QList<qint64>{4};
    QTest::newRow("one character") << name << QStringLiteral("敏") << QList<qint64>{1, 2, 4, 5, 6};
    QTest::newRow("mixed case") << name << QStringLiteral("lAb") << QList<qint64>{3, 6};
    QTest::newRow("one letter, other case") << name << QStringLiteral("B") << QList<qint64>{3, 6};
    // Both fold ASCII letters alone (the server's text columns are of collation "C").
    QTest::newRow("other letters, other case") << name << QStringLiteral("école") << QList<qint64>{};
    QTest::newRow("other letters, same case") << name << QStringLiteral("ÉCOLE ß") << QList<qint64>{7};
    QTest::newRow("ASCII of other case beside") << name << QStringLiteral("Écol") << QList<qint64>{7};
    QTest::newRow("not found") << name << QStringLiteral("宝宝") << QList<qint64>{};
    QTest::newRow("% in the text") << address << QStringLiteral("镇100%村") << QList<qint64>{2};
    QTest::newRow("% as wildcard") << address << QStringLiteral("清水%村") << QList<qint64>{1, 2};
    QTest::newRow("_ as wildcard") << address << QStringLiteral("北_街") << QList<qint64>{3, 4};
    QTest::newRow("_ between grams") << address << QStringLiteral("水镇_村") << QList<qint64>{1};
    QTest::newRow("only a wildcard") << address << QStringLiteral("%") << QList<qint64>{1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("long text") << address << QStringLiteral("北清水镇") << QList<qint64>{6};
    QTest::newRow("backslash itself") << phone << QStringLiteral("a\\") << QList<qint64>{7};
    QTest::newRow("four digits") << phone << QStringLiteral("0630") << QList<qint64>{1, 2, 5};
    QTest::newRow("digits and a sign") << phone << QStringLiteral("-555") << QList<qint64>{1};
    QTest::newRow("three digits") << phone << QStringLiteral("555") << QList<qint64>{1, 6};
    QTest::newRow("one digit") << mobile << QStringLiteral("9") << QList<qint64>{4};
    QTest::newRow("digit run across a sign") << mobile << QStringLiteral("63-0") << QList<qint64>{6};
    QTest::newRow("five digits") << mobile << QStringLiteral("00630") << QList<qint64>{1, 5};
}

// With the index, and without it (a read-only old file, a clerk's login on a server not yet
// upgraded), every search answers what the scan does.
void TestCustomerSearch::sameRowsAsScan() {
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QList<qint64>, expected);
    sdtest::ProgramFolderFixture fx;
    sdtest::addSearchCustomers(fx, {kSeventh});
    QVERIFY(customerSearchIndexReady(fx.db()));
    QCOMPARE(scanned(fx, column, text), expected);
    QCOMPARE(sdtest::searchedCustomers(column, text), expected);
    dropIndex(fx);
    QVERIFY(!customerSearchIndexReady(fx.db()));
    QCOMPARE(sdtest::searchedCustomers(column, text), expected);
}

// A customer added, changed or deleted is found (or no longer found) by the next search; a change
// rolled back leaves no trace.
void TestCustomerSearch::foundRightAfterEveryChange() {
    sdtest::ProgramFolderFixture fx;
    sdtest::addSearchCustomers(fx, {kSeventh});
    const QString name = QStringLiteral("客户名称");
    const QString phone = QStringLiteral("电话");
    CustomerRecord c;
    c.number = QStringLiteral("8");
    c.name = QStringLiteral("赵六六六");
    c.phone = QStringLiteral("88886666");
    c.address = QStringLiteral("西街");
    c.startDate = QDate(2024, 1, 2);
    QString error;
    QVERIFY2(addCustomer(fx.db(), c, &error), qPrintable(error));
    QCOMPARE(sdtest::searchedCustomers(name, QStringLiteral("六六")), QList<qint64>{8});
    QCOMPARE(sdtest::searchedCustomers(phone, QStringLiteral("8666")), QList<qint64>{8});

    c.name = QStringLiteral("赵七");
    c.phone = QStringLiteral("12345");
    QVERIFY2(updateCustomer(fx.db(), c, nullptr, &error), qPrintable(error));
    QCOMPARE(sdtest::searchedCustomers(name, QStringLiteral("六六")), QList<qint64>{});
    QCOMPARE(sdtest::searchedCustomers(phone, QStringLiteral("8666")), QList<qint64>{});
    QCOMPARE(sdtest::searchedCustomers(phone, QStringLiteral("2345")), QList<qint64>{8});

    fx.exec(QStringLiteral("delete from 客户信息 where 客户编号 = 8"));
    fx.exec(QStringLiteral("update 客户信息 set 客户名称 = '李四' where 客户编号 = 2"));
    QCOMPARE(sdtest::searchedCustomers(phone, QStringLiteral("2345")), QList<qint64>{});
    QCOMPARE(sdtest::searchedCustomers(name, QStringLiteral("宝敏")), (QList<qint64>{1, 6}));
    QCOMPARE(sdtest::searchedCustomers(name, QStringLiteral("李四")), QList<qint64>{2});
    {
        Transaction tx(fx.db());
        fx.exec(QStringLiteral("update 客户信息 set 客户名称 = '回滚' where 客户编号 = 3"));
        fx.exec(QStringLiteral("delete from 客户信息 where 客户编号 = 1"));
    } // rolled back
    QCOMPARE(sdtest::searchedCustomers(name, QStringLiteral("回滚")), QList<qint64>{});
    QCOMPARE(sdtest::searchedCustomers(name, QStringLiteral("宝敏")), (QList<qint64>{1, 6}));
    QVERIFY(customerSearchIndexReady(fx.db()));
}

// A server database an earlier version made (without the index) gets it at the owner's connect,
// under its busy notice, and once only; the file's counterpart is in test_customersearchindex.
void TestCustomerSearch::databaseWithoutIndexGetsItAtConnect() {
    if (!sdtest::serverBackend())
        QSKIP("the file's index at open is tested in test_customersearchindex");
    sdtest::ProgramFolderFixture fx;
    sdtest::addSearchCustomers(fx, {kSeventh});
    dropIndex(fx);
    QStringList busy;
    sdtest::recordLongWork(fx.dm(), &busy);
    QString error;
    QVERIFY2(fx.dm()->connectDatabase(&error), qPrintable(error));
    QCOMPARE(busy, QStringList{QStringLiteral("正在建立客户查找索引，请稍候……")});
    QVERIFY(customerSearchIndexReady(fx.db()));
    QCOMPARE(sdtest::searchedCustomers(QStringLiteral("客户名称"), QStringLiteral("宝敏")),
             (QList<qint64>{1, 2, 6}));
    // The server keeps the rows it had before the index was made, and finds them through it.
    QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 客户信息 where \"客户查找片段\"(客户名称) @> "
                                      "array['宝敏']"))
                 .toLongLong(),
             3);
    // With the planner's statistics of the grams at once.
    QCOMPARE(fx.scalar(QStringLiteral(
                           "select count(*) from pg_stats where tablename = 'ix_客户信息_客户名称_查找'"))
                 .toLongLong(),
             1);
    QVERIFY2(fx.dm()->connectDatabase(&error), qPrintable(error));
    QCOMPARE(busy.size(), 1);
}

// A backup copies rows, not the index; restoring it keeps the searches right, customers added
// since it was made gone from them too.
void TestCustomerSearch::restoreKeepsSearchRight() {
    sdtest::ProgramFolderFixture fx;
    sdtest::addSearchCustomers(fx, {kSeventh});
    const QString backup = fx.file(QStringLiteral("backup/search.bak"));
    QString error;
    QVERIFY2(backupDatabaseFile(fx.db(), backup, &error), qPrintable(error));
    {
        Database copy;
        QVERIFY(copy.open(backup, kDefaultDatabasePassword));
        QVERIFY(customerSearchIndexReady(copy));
    }
    fx.exec(QStringLiteral("insert into 客户信息 (客户编号, 客户名称) values (9, '新宝敏')"));
    QCOMPARE(sdtest::searchedCustomers(QStringLiteral("客户名称"), QStringLiteral("宝敏")),
             (QList<qint64>{1, 2, 6, 9}));
    QVERIFY2(restoreDatabaseFile(*fx.dm(), backup, &error), qPrintable(error));
    QVERIFY(customerSearchIndexReady(fx.db()));
    QCOMPARE(sdtest::searchedCustomers(QStringLiteral("客户名称"), QStringLiteral("宝敏")),
             (QList<qint64>{1, 2, 6}));
    QCOMPARE(sdtest::searchedCustomers(QStringLiteral("手机"), QStringLiteral("0063")),
             (QList<qint64>{1, 5, 6}));
}

SD_TEST_MAIN(TestCustomerSearch)
#include "test_customersearch.moc"
