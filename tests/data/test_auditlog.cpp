// labels: backends
// links: data
#include "common/ProgramFolder.h"
#include "core/data/AuditLog.h"
#include "core/data/Query.h"
#include "core/data/Schema.h"
#include "core/maintenance/Initialise.h"
#include "core/maintenance/Purge.h"
#include "core/maintenance/Restore.h"
#include "core/masterdata/CustomerStore.h"
#include "core/security/CurrentOperator.h"
#include "core/security/OperatorStore.h"
#include "core/transactions/ArrearsStore.h"
#include "core/transactions/EntryStore.h"
#include "core/transactions/RecordCorrection.h"
#include "db/Database.h"
#include "db/DatabasePassword.h"
#include "support/DataSupport.h"
#include "support/TestMain.h"
#include "transactions/test_arrears_rows.h"

#include <QDir>

using namespace sd;

namespace {

// Writes a sale as two rows tied by their ids: dinggou gets the number and 帐款明细 gets the same
// number behind 订购, so sale 5 has the entry 订购5. Both go in as plain SQL, which leaves the log
// empty, so a test can expect just the rows of the change it makes. No customer 7 and no payment
// row are created, even when the state is 已付款.
void addSale(sdtest::ProgramFolderFixture& fx, qint64 id, const char* price, const QString& state) {
    fx.exec(
        QStringLiteral("insert into dinggou (id,日期,客户编号,客户名称,电话,订购型号,主机序列号,价格,利润,"
                       "发票,发票号码,经手人,备注) "
                       "values (?,'2023-03-01',7,'张三','555','T60','SN1',?,?,0,'','0001','')"),
        {id, sdtest::money(price), sdtest::money("100")});
    fx.exec(
        QStringLiteral("insert into 帐款明细 (id,日期,客户编号,客户名称,电话,主机序列号,应付金额,付款情况,"
                       "发票,发票号码,经手人,备注) "
                       "values (?,'2023-03-01',7,'张三','555','SN1',?,?,0,'','0001','')"),
        {QStringLiteral("订购%1").arg(id), sdtest::money(price), state});
}

// Repeats what addSale stored, down to the profit of 100, so a correction built from it differs
// from the stored sale in the customer name and price alone. Change a constant here without
// changing addSale and the expected log gains a column. The price is dereferenced straight after
// parsing, so it must be valid money text.
RecordFields fieldsOfSale(const QString& name, const char* price) {
    RecordFields f;
    f.customerNumber = 7;
    f.customerName = name;
    f.phone = QStringLiteral("555");
    f.model = QStringLiteral("T60");
    f.serial = QStringLiteral("SN1");
    f.amount = *Money::parse(QString::fromLatin1(price));
    f.profit = *Money::parse(QStringLiteral("100"));
    f.date = QDate(2023, 3, 1);
    return f;
}

// The log without its time: 操作员, 操作, 表名, 编号, 原值, 新值 of each row in order written.
QList<QVariantList> logRows(sdtest::ProgramFolderFixture& fx) {
    // The columns stand in the order in which row() builds its list, since the two are compared by
    // position. The time differs from run to run and would spoil the comparison.
    return fx.rows(QStringLiteral("select 操作员,操作,表名,编号,原值,新值 from 操作日志 order by rowid"));
}

QVariantList row(const QString& action, const QString& table, const QString& key, const QString& before,
                 const QString& after) {
    // The operator is fixed to the 0002 that init() puts in CurrentOperator(), so comparing a
    // whole row also checks under whom the change was logged. A row by 0001 has to be spelled out
    // in full.
    return {QStringLiteral("0002"), action, table, key, before, after};
}

// An editable query on `table` with its first row current.
std::unique_ptr<Query> openFirst(sdtest::ProgramFolderFixture& fx, const QString& table) {
    auto q = std::make_unique<Query>(fx.db(), QStringLiteral("q"));
    q->setEditable(true);
    // The result is null when the table cannot be opened, so callers check the pointer before they
    // use it.
    if (!q->openTable(TableQuery{table}))
        return nullptr;
    // post() and deleteCurrent() work on the current row, so this decides which row a test
    // changes.
    q->first();
    return q;
}

} // namespace

// Each logged change writes its one row in its own transaction; a change that fails writes none.
class TestAuditLog : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function. CurrentOperator() hands out shared state by
    // reference, so cleanup() empties it again and no operator leaks into the next test.
    void init() { CurrentOperator() = {QStringLiteral("0002"), QString()}; }
    void cleanup() { CurrentOperator() = {}; }

    void correctionsLogTheChangedColumnsOnly() {
        sdtest::ProgramFolderFixture fx;
        addSale(fx, 5, "1999", QStringLiteral("已付款"));
        // With nullptr in place of a ShownRow there is no displayed row to hold against the table,
        // so the correction applies to whatever the table holds now.
        QVERIFY(saveRecordCorrection(fx.db(), RecordKind::Sale, 5, nullptr,
                                     fieldsOfSale(QStringLiteral("李四"), "2100.5")));

        sdtest::addCustomer(fx, 7, QStringLiteral("张三"), QStringLiteral("555"));
        // Mobile 139 and address 城关 match what addCustomer stored, as the old row logged in
        // deletionsLogTheOldRow shows. The phone, 555 to 556, is then the one difference and the
        // one column logged.
        CustomerRecord c{QStringLiteral("7"),
                         QStringLiteral("张三"),
                         {},
                         QStringLiteral("556"),
                         QStringLiteral("139"),
                         QStringLiteral("城关"),
                         {},
                         {},
                         {}};
        QVERIFY(updateCustomer(fx.db(), c, nullptr));

        // A row edited in a grid (a lookup table) is posted.
        auto items = openFirst(fx, QStringLiteral("维修项目"));
        QVERIFY(items);
        // Field 0 is both the item's name and its key in the log, so the edit is logged under 主机,
        // the name before the change, and not under 主板.
        items->setFieldValue(0, QStringLiteral("主板"));
        QVERIFY(items->post());

        // Order counts as much as content: the sale's row comes ahead of its account entry's, then
        // the customer and the lookup row follow as the calls were made. Phone, model, serial and
        // profit are absent from the sale's row because they were written back unchanged.
        QCOMPARE(logRows(fx), (QList<QVariantList>{
                                  row(audit::kCorrect, QStringLiteral("销售记录"), QStringLiteral("5"),
                                      QStringLiteral("客户名称=张三，价格=1999"),
                                      QStringLiteral("客户名称=李四，价格=2100.5")),
                                  // The account entry the correction rewrote: its new amount owed.
                                  row(audit::kCorrect, QStringLiteral("帐款明细"), QStringLiteral("订购5"),
                                      QStringLiteral("客户名称=张三，应付金额=1999"),
                                      QStringLiteral("客户名称=李四，应付金额=2100.5")),
                                  row(audit::kCorrect, QStringLiteral("客户信息"), QStringLiteral("7"),
                                      QStringLiteral("电话=555"), QStringLiteral("电话=556")),
                                  row(audit::kCorrect, QStringLiteral("维修项目"), QStringLiteral("主机"),
                                      QStringLiteral("维修项目=主机"), QStringLiteral("维修项目=主板"))}));
        // logRows() leaves the time out, so its form is checked here on one row. fromString gives
        // an invalid QDateTime when the text departs from the pattern.
        const QString time = fx.scalar(QStringLiteral("select 时间 from 操作日志 limit 1")).toString();
        QVERIFY2(QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid(),
                 qPrintable(time));
    }

    void deletionsLogTheOldRow() {
        sdtest::ProgramFolderFixture fx;
        addSale(fx, 5, "1999", QStringLiteral("已付款"));
        sdtest::addCustomer(fx, 7, QStringLiteral("张三"), QStringLiteral("555"));
        // Adding an operator writes no log row of its own here: the four rows counted below all
        // come from deletions.
        QVERIFY(OperatorStore::add(fx.db(), Operator{QStringLiteral("0009"), QStringLiteral("小李"), {}, {}},
                                   QStringLiteral("secret"))
                    .ok);

        auto sales = openFirst(fx, QStringLiteral("dinggou"));
        // deleteCurrentRecord takes the account entry 订购5 along with the sale, while deleteCurrent
        // on the customer below logs a single row.
        QVERIFY(sales && deleteCurrentRecord(sales.get(), RecordKind::Sale));
        auto customers = openFirst(fx, QStringLiteral("客户信息"));
        QVERIFY(customers && customers->deleteCurrent());
        QVERIFY(OperatorStore::remove(fx.db(), QStringLiteral("0009")).ok);

        const QList<QVariantList> log = logRows(fx);
        // Three deletions give four rows because the sale brings its account entry's. The size is
        // checked first: QCOMPARE leaves the function on failure, so the indexes below cannot run
        // past the end.
        QCOMPARE(log.size(), 4);
        // The sale's account entry goes with the sale: what it owed and whether it was paid.
        QCOMPARE(log[0],
                 row(audit::kDelete, QStringLiteral("帐款明细"), QStringLiteral("订购5"),
                     QStringLiteral("id=订购5，客户编号=7，客户名称=张三，应付金额=1999，付款情况=已付款，"
                                    "日期=2023-03-01"),
                     QString()));
        // mid(0, 4) keeps operator, action, table and key. The old value is a long list of
        // columns, checked below by its start and by the price.
        QCOMPARE(log[1].mid(0, 4),
                 row(audit::kDelete, QStringLiteral("销售记录"), QStringLiteral("5"), {}, {}).mid(0, 4));
        QVERIFY(log[1][4].toString().startsWith(
            QStringLiteral("id=5，日期=2023-03-01，客户编号=7，客户名称=张三")));
        QVERIFY(log[1][4].toString().contains(QStringLiteral("价格=1999，")));
        // A deletion names columns even when they are empty, as 身份证号= shows, unlike a correction,
        // which names just those that changed.
        QCOMPARE(log[2],
                 row(audit::kDelete, QStringLiteral("客户信息"), QStringLiteral("7"),
                     QStringLiteral("客户编号=7，客户名称=张三，身份证号=，电话=555，手机=139，地址=城关，"
                                    "出生年=，备注=，起用日期="),
                     QString()));
        QCOMPARE(log[3].mid(0, 4),
                 row(audit::kDelete, QStringLiteral("操作员"), QStringLiteral("0009"), {}, {}).mid(0, 4));
        QVERIFY(log[3][4].toString().startsWith(QStringLiteral("操作员=0009，姓名=小李，1=0，")));
        QVERIFY(!log[3][4].toString().contains(QStringLiteral("密码"))); // never the password hash

        // An unpaid sale's entry: what was still owed.
        addSale(fx, 6, "50", QStringLiteral("未付款"));
        // Sale 5 is gone by now, so sale 6 is the one row in dinggou and the first row is the
        // right one.
        auto unpaid = openFirst(fx, QStringLiteral("dinggou"));
        QVERIFY(unpaid && deleteCurrentRecord(unpaid.get(), RecordKind::Sale));
        // Index 4 skips the four earlier rows and lands on the account entry, which is logged
        // ahead of its sale. If the row were missing, value() would give an empty list and a
        // failed comparison, not a read out of range.
        QCOMPARE(
            logRows(fx).value(4),
            row(audit::kDelete, QStringLiteral("帐款明细"), QStringLiteral("订购6"),
                QStringLiteral(
                    "id=订购6，客户编号=7，客户名称=张三，应付金额=50，付款情况=未付款，日期=2023-03-01"),
                QString()));
        // 订购5 and 订购6 both went with their sales, so no debt is left for a sale that no longer
        // exists.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 帐款明细")).toInt(), 0);
    }

    void collectionLogsEachEntryPaid() {
        sdtest::ProgramFolderFixture fx;
        addSale(fx, 5, "300", QStringLiteral("未付款"));
        addSale(fx, 6, "400", QStringLiteral("未付款"));
        std::vector<ArrearsEntry> entries;
        QVERIFY(findAllArrears(fx.db(), &entries));
        QCOMPARE(entries.size(), size_t(2));
        QVERIFY(collectArrears(fx.db(), entries, QStringLiteral("0002"), QDate(2024, 5, 6)));
        QList<QVariantList> expected;
        // Each entry paid with its amount, and the payment row the collection inserted.
        for (const ArrearsEntry& e : entries) {
            // The amount is looked up by id, so the test holds whichever entry findAllArrears
            // lists first. With 订购5 in front the four rows carry 300, 300, 400, 400.
            const QString amount =
                e.id == QStringLiteral("订购5") ? QStringLiteral("300") : QStringLiteral("400");
            // The payment row is keyed by the customer number, so both payments share the key 7,
            // and its old value is empty because the row is new. Its date is the day of
            // collection, 2024-05-06, not the sale's 2023-03-01.
            expected << row(audit::kCollect, QStringLiteral("帐款明细"), e.id,
                            QStringLiteral("付款情况=未付款，应付金额=") + amount,
                            QStringLiteral("付款情况=已付款，应付金额=") + amount)
                     << row(audit::kCollect, QStringLiteral("收款记录"), QStringLiteral("7"), QString(),
                            QStringLiteral(
                                "客户编号=7，客户名称=张三，地址=，电话=555，手机=，主机序列号=SN1，金额=") +
                                amount + QStringLiteral("，日期=2024-05-06，经手人=0002"));
        }
        QCOMPARE(logRows(fx), expected);
    }

    // A save logs each row it wrote: the record, its account entry and, when paid, the payment.
    void savesLogEveryRowTheyWrite() {
        sdtest::ProgramFolderFixture fx;
        sdtest::addCustomer(fx, 7, QStringLiteral("张三"));
        SaleEntry sale;
        sale.customer.number = QStringLiteral("7");
        sale.customer.name = QStringLiteral("张三");
        sale.price = QStringLiteral("88.5");
        sale.profit = QStringLiteral("0");
        sale.date = QDate(2024, 5, 6);
        sale.operatorNumber = QStringLiteral("0002");
        QVERIFY(saveSale(fx.db(), sale).ok);
        // The first save ran with this flag at its default and came out as 已付款 with a payment row.
        // Saving again with the flag cleared makes a second sale with an account entry but no
        // payment, so the log holds three rows plus two.
        sale.paid = false;
        QVERIFY(saveSale(fx.db(), sale).ok);
        const QList<QVariantList> log = logRows(fx);
        // Cuts each row down to action, table and key, so the comparison shows which rows were
        // written and in what order. Their contents are checked apart from that below.
        QStringList written;
        for (const QVariantList& r : log)
            written << r[1].toString() + QLatin1Char(' ') + r[2].toString() + QLatin1Char(' ') +
                           r[3].toString();
        QCOMPARE(written,
                 (QStringList{QStringLiteral("录入 销售记录 1"), QStringLiteral("录入 帐款明细 订购1"),
                              QStringLiteral("录入 收款记录 7"), QStringLiteral("录入 销售记录 2"),
                              QStringLiteral("录入 帐款明细 订购2")}));
        // Index 2 is the first sale's payment. Its text begins with 手机, unlike the payment logged
        // by a collection, so the expected text of one cannot be reused for the other.
        QCOMPARE(log[2][5].toString(),
                 QStringLiteral("手机=，客户编号=7，客户名称=张三，地址=，电话=，主机序列号=，"
                                "金额=88.5，日期=2024-05-06，经手人=0002"));
        // Indexes 1 and 4 are the entries of the paid and the unpaid sale. The amount owed reads
        // 88.5 in both, and 付款情况 alone tells them apart.
        QVERIFY(log[1][5].toString().contains(QStringLiteral("应付金额=88.5，付款情况=已付款")));
        QVERIFY(log[4][5].toString().contains(QStringLiteral("应付金额=88.5，付款情况=未付款")));
    }

    // A refused or rolled-back change leaves no log row, and a log row that cannot be written
    // takes the change back with it.
    void failedChangesLogNothing() {
        sdtest::ProgramFolderFixture fx;
        addSale(fx, 5, "300", QStringLiteral("未付款"));
        sdtest::addCustomer(fx, 7, QStringLiteral("张三"));

        // Stale rows: the lists showed something the table no longer holds.
        auto sales = openFirst(fx, QStringLiteral("dinggou"));
        QVERIFY(sales);
        // The snapshot has to be taken before the updates below, as it stands for what the
        // operator saw in the list.
        const ShownRow shown = sales->shownRow();
        auto customers = openFirst(fx, QStringLiteral("客户信息"));
        QVERIFY(customers);
        std::vector<ArrearsEntry> entries;
        QVERIFY(findAllArrears(fx.db(), &entries));
        // Plain SQL plays the part of another user's edit after the rows were read. These updates
        // are not logged themselves, so the count below can still be zero.
        fx.exec(QStringLiteral("update dinggou set 备注='别人改过'"));
        fx.exec(QStringLiteral("update 客户信息 set 电话='999'"));
        fx.exec(QStringLiteral("update 帐款明细 set 付款情况='已付款'"));
        QString error;
        // The sale differs from the snapshot in 备注 alone, a column the log of a correction need
        // not mention, and that is enough for a refusal.
        QVERIFY(!saveRecordCorrection(fx.db(), RecordKind::Sale, 5, &shown,
                                      fieldsOfSale(QStringLiteral("李四"), "1"), &error));
        QCOMPARE(error, kRecordChanged);
        QVERIFY(!deleteCurrentRecord(sales.get(), RecordKind::Sale, &error));
        QVERIFY(!customers->deleteCurrent(&error));
        // The entries in memory still say unpaid while the table says 已付款. Collecting them would
        // take the same money twice.
        QVERIFY(!collectArrears(fx.db(), entries, QStringLiteral("0002"), QDate(2024, 5, 6)));
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 操作日志")).toInt(), 0);

        // The log refuses its row: the change is rolled back with it.
        fx.refuse(QStringLiteral("操作日志"), QStringLiteral("insert"), QStringLiteral("日志已满"));
        // The sale's 备注 still differs from the snapshot, so nullptr is passed: with the snapshot
        // the call would stop at the stale check and never reach the log.
        QVERIFY(!saveRecordCorrection(fx.db(), RecordKind::Sale, 5, nullptr,
                                      fieldsOfSale(QStringLiteral("李四"), "1"), &error));
        QVERIFY2(error.contains(QStringLiteral("日志已满")), qPrintable(error));
        QCOMPARE(fx.scalar(QStringLiteral("select 客户名称 from dinggou")).toString(),
                 QStringLiteral("张三"));
        // The earlier customer query still holds the old phone. A newly opened one holds 999, so
        // this deletion can fail on the log alone.
        auto fresh = openFirst(fx, QStringLiteral("客户信息"));
        QVERIFY(fresh && !fresh->deleteCurrent());
        QCOMPARE(fresh->recordCount(), 1); // still listed: the row is still there
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 客户信息")).toInt(), 1);
        // Initialisation is held to the same rule: when its log row is refused, the sale it would
        // have cleared must survive.
        QVERIFY(!initialiseDatabase(fx.db()));
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from dinggou")).toInt(), 1);
        // A failed change that did not end its transaction would be caught here.
        QVERIFY(!fx.db().inTransaction());
    }

    void initialisationAndPurgeKeepTheLogAndAddTheirRow() {
        sdtest::ProgramFolderFixture fx;
        addSale(fx, 5, "300", QStringLiteral("已付款"));
        // Moves the sale alone to before the cutoff of 2021-01-01. Its account entry keeps
        // 2023-03-01, so the purge counts 销售记录=1 and 帐款明细=0.
        fx.exec(QStringLiteral("update dinggou set 日期='2020-01-01'"));
        // A log row from 2019 is older than the cutoff as well, yet it has to outlast both the
        // purge and the initialisation.
        fx.exec(QStringLiteral("insert into 操作日志 (时间, 操作员, 操作, 表名, 编号, 原值, 新值) values "
                               "('2019-01-01 08:00:00','0001','删除','乡镇','东乡','','')"));
        // The purge has to come first, since initialisation would leave it no sale to count.
        QVERIFY(purgeHistoryBefore(fx.db(), QDate(2021, 1, 1)));
        QVERIFY(initialiseDatabase(fx.db()));
        // The old value holds counts by table, and the key of the purge is its cutoff date.
        // Initialisation reports 销售记录=0 because the purge had already taken the sale, and 帐款明细=1
        // for the entry the purge left behind.
        QCOMPARE(
            logRows(fx),
            (QList<QVariantList>{
                {QStringLiteral("0001"), audit::kDelete, QStringLiteral("乡镇"), QStringLiteral("东乡"),
                 QString(), QString()},
                row(audit::kPurge, QString(), QStringLiteral("2021-01-01"),
                    QStringLiteral("销售记录=1，收款记录=0，维修记录=0，帐款明细=0"), QString()),
                row(audit::kInitialise, QString(), QString(),
                    QStringLiteral("销售记录=0，客户信息=0，收款记录=0，维修记录=0，帐款明细=1，维修项目=6，"
                                   "操作员=1，乡镇=0，接修单=0，接修单状态记录=0，机器更换记录=0"),
                    QString())}));
    }

    // The restored copy carries the current log and the row of its own restore; the backup's own
    // log rows stay in the backup, whether it had a log or not.
    void restoreLogsIntoTheRestoredFile_data() {
        // The column's name and type must match the QFETCH in the test function. Both data rows
        // lead to the same expected log.
        QTest::addColumn<bool>("backupHasLog");
        QTest::newRow("backup with a log") << true;
        QTest::newRow("backup from before the log") << false;
    }
    void restoreLogsIntoTheRestoredFile() {
        QFETCH(bool, backupHasLog);
        sdtest::ProgramFolderFixture fx;
        // 当前 marks the row of the log in use and 备份里的 the one put into the backup, so the result
        // shows whose log the restored file carries.
        fx.exec(QStringLiteral("insert into 操作日志 (时间, 操作员, 操作, 表名, 编号, 原值, 新值) values "
                               "('2024-01-01 08:00:00','0001','删除','乡镇','当前','','')"));
        const QString backup = fx.file(QStringLiteral("backup/old.bak"));
        QVERIFY(createShopDatabase(backup, databasePassword()));
        {
            // The block destroys this Database before restoreDatabaseFile works on the same file.
            Database db;
            QVERIFY(db.open(backup, databasePassword()));
            // Dropping the table leaves a backup with no log at all, so the restored file must
            // gain the table as well as its rows.
            QVERIFY(db.execScript(backupHasLog
                                      ? QStringLiteral("insert into 操作日志 (时间, 操作员, 操作, 表名, "
                                                       "编号, 原值, 新值) values ('2023-01-01 08:00:00',"
                                                       "'0001','删除','乡镇','备份里的','','')")
                                      : QStringLiteral("drop table 操作日志")));
        }
        QString error;
        QString kept;
        // The path handed back in kept is logged as the old value and the backup's path as the new
        // one. Both are logged with native separators, so the expected texts are converted the
        // same way.
        QVERIFY2(restoreDatabaseFile(*fx.dm(), backup, &error, &kept), qPrintable(error));
        QList<QVariantList> expected;
        expected << QVariantList{QStringLiteral("0001"), audit::kDelete, QStringLiteral("乡镇"),
                                 QStringLiteral("当前"), QString(),      QString()};
        expected << row(audit::kRestore, QString(), QString(), QDir::toNativeSeparators(kept),
                        QDir::toNativeSeparators(backup));
        QCOMPARE(logRows(fx), expected);
    }
};

SD_TEST_MAIN(TestAuditLog)
#include "test_auditlog.moc"
