// labels: backends
// The backend under the stores: the dialect rewrite, values read back alike from either backend,
// the first connect to an empty server database and a server that cannot be reached.
#include "app/TMAIN.h"
#include "common/Database.h"
#include "common/DatabasePassword.h"
#include "common/Dialect.h"
#include "common/IniFile.h"
#include "data/Schema.h"
#include "maintenance/Backup.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace sd;

class TestServerBackend : public QObject {
    Q_OBJECT
private slots:
    void serverSqlRewritesSqlitesDialect_data() {
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("server");
        QTest::newRow("parameters, not inside quotes")
            << QStringLiteral("select '?', \"a?\" from t where a=? and b in (?,?)")
            << QStringLiteral("select '?', \"a?\" from t where a=$1 and b in ($2,$3)");
        QTest::newRow("like and ifnull")
            << QStringLiteral("select ifnull(a,'') from t where b like '%' || ? || '%'")
            << QStringLiteral(
                   "select coalesce(a,'') from t where CAST(b AS text) ilike '%' || $1 || '%' escape ''");
        QTest::newRow("like on a Chinese column")
            << QStringLiteral("select 1 from t where 客户编号 like ?")
            << QStringLiteral("select 1 from t where CAST(客户编号 AS text) ilike $1 escape ''");
        QTest::newRow("like followed by more conditions")
            << QStringLiteral("select 1 from t where (a not like ? || '%') and b like ? order by a")
            << QStringLiteral("select 1 from t where (CAST(a AS text) not ilike $1 || '%' escape '') and "
                              "CAST(b AS text) ilike $2 escape '' order by a");
        QTest::newRow("like with an escape of its own")
            << QStringLiteral("select 1 from t where a like ? escape '!'")
            << QStringLiteral("select 1 from t where CAST(a AS text) ilike $1 escape '!'");
        QTest::newRow("is compares nulls")
            << QStringLiteral("select 1 from t where a is ? and b is not ?")
            << QStringLiteral("select 1 from t where a is not distinct from $1 and b is "
                              "distinct from $2");
        QTest::newRow("keywords inside quotes stay") << QStringLiteral("select 'like', \"ifnull(\" from t")
                                                     << QStringLiteral("select 'like', \"ifnull(\" from t");
        QTest::newRow("indexed by") << QStringLiteral("select a from \"t\" indexed by \"ix_t\" where a=?")
                                    << QStringLiteral("select a from \"t\" where a=$1");
        QTest::newRow("transaction and last rowid")
            << QStringLiteral("BEGIN IMMEDIATE") << QStringLiteral("BEGIN");
        QTest::newRow("last rowid") << QStringLiteral("SELECT last_insert_rowid()")
                                    << QStringLiteral("SELECT lastval()");
        QTest::newRow("unary plus of an order")
            << QStringLiteral("select 1 from t where a=1 + ? order by +客户名称, +\"b\", c")
            << QStringLiteral("select 1 from t where a=1 + $1 order by 客户名称, \"b\", c");
        QTest::newRow("star of a shop table")
            << QStringLiteral("select rowid, * from \"乡镇\" where rowid in (?)")
            << QStringLiteral("select rowid, \"乡镇\",\"村庄\" from \"乡镇\" where rowid in ($1)");
        QTest::newRow("star of the audit trail")
            << QStringLiteral("select rowid, * from \"操作日志\"")
            << QStringLiteral(
                   "select rowid, \"时间\",\"操作员\",\"操作\",\"表名\",\"编号\",\"原值\",\"新值\" "
                   "from \"操作日志\"");
        QTest::newRow("star of another table")
            << QStringLiteral("select * from \"other\"") << QStringLiteral("select * from \"other\"");
        QTest::newRow("count star") << QStringLiteral("select count(*) from \"乡镇\"")
                                    << QStringLiteral("select count(*) from \"乡镇\"");
    }

    void serverSqlRewritesSqlitesDialect() {
        QFETCH(QString, sqlite);
        QFETCH(QString, server);
        QCOMPARE(dialect::serverSql(sqlite), server);
    }

    void valuesReadBackAlikeOnEitherBackend() {
        sdtest::ProgramFolderFixture fx;
        fx.exec(
            QStringLiteral(
                "insert into \"收款记录\" (\"日期\", \"客户编号\", \"客户名称\", \"金额\", \"经手人\") "
                "values (?, ?, ?, ?, ?)"),
            {QStringLiteral("2024-05-06"), 17, QStringLiteral("张三"), qint64(12345678901234), QVariant()});
        fx.exec(QStringLiteral("insert into \"收款记录\" (\"客户编号\", \"金额\") values (?, ?)"), {17, 6});
        const auto rows = fx.rows(QStringLiteral("select * from \"收款记录\" order by rowid"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].size(), 9); // no hidden rowid on either backend
        QCOMPARE(rows[0][0], QVariant(QStringLiteral("2024-05-06")));
        QCOMPARE(rows[0][1], QVariant(qlonglong(17)));
        QCOMPARE(rows[0][2], QVariant(QStringLiteral("张三")));
        QCOMPARE(rows[0][7], QVariant(qlonglong(12345678901234)));
        QVERIFY(rows[0][8].isNull());
        // A sum of money stays a whole number of ten-thousandths.
        QCOMPARE(fx.scalar(QStringLiteral("select sum(\"金额\") from \"收款记录\" where \"客户编号\"=?"),
                           {QStringLiteral("17")}),
                 QVariant(qlonglong(12345678901240)));
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from \"收款记录\" where \"经手人\" is ?"),
                           {QVariant()}),
                 QVariant(qlonglong(2)));
        // like ignores the case of ASCII letters on both.
        fx.exec(QStringLiteral("insert into \"乡镇\" (\"乡镇\", \"村庄\") values ('Abc', 'x')"));
        QCOMPARE(
            fx.scalar(QStringLiteral("select count(*) from \"乡镇\" where \"乡镇\" like '%' || ? || '%'"),
                      {QStringLiteral("bC")}),
            QVariant(qlonglong(1)));
        // A typed backslash matches itself on both: like has no escape character.
        fx.exec(QStringLiteral("insert into \"乡镇\" (\"乡镇\", \"村庄\") values ('a\\b', 'x')"));
        for (const auto& [typed, count] :
             {std::pair{QStringLiteral("\\b"), 1}, std::pair{QStringLiteral("\\"), 1}}) {
            QCOMPARE(
                fx.scalar(QStringLiteral("select count(*) from \"乡镇\" where \"乡镇\" like '%' || ? || '%'"),
                          {typed}),
                QVariant(qlonglong(count)));
        }
        // Whole numbers read without a QVariant each, as the table loader reads rowids and sums.
        sd::Statement ids(
            fx.db(), QStringLiteral("select rowid, \"金额\", \"经手人\" from \"收款记录\" order by rowid"));
        QVERIFY(ids.next());
        QVERIFY(ids.isInteger(0) && ids.integer(0) > 0);
        QVERIFY(ids.isInteger(1));
        QCOMPARE(ids.integer(1), qint64(12345678901234));
        QVERIFY(!ids.isInteger(2));
        QString error;
        QVERIFY(!fx.db().exec(QStringLiteral("select * from \"no such table\""), {}, &error));
        QVERIFY(!error.isEmpty());
    }

    void anEmptyServerDatabaseGetsTheDeliveredState() {
        if (!sdtest::serverBackend())
            QSKIP("the server backend only");
        sdtest::ProgramFolderFixture fx;
        QVERIFY(fx.db().isServer());
        QCOMPARE(fx.rows(QStringLiteral("select \"操作员\", \"姓名\", \"密码\", \"17\" from \"操作员\"")),
                 (QList<QVariantList>{
                     {QStringLiteral("0001"), QStringLiteral("系统管理员"), QString(), qlonglong(1)}}));
        QStringList items;
        for (const QVariantList& row : fx.rows(QStringLiteral("select * from \"维修项目\" order by rowid")))
            items << row[0].toString();
        QCOMPARE(items, kDefaultRepairItems);
        QVERIFY(missingIndexes(fx.db()).isEmpty());
        // A second connect finds the tables and adds nothing.
        QString error;
        QVERIFY2(fx.dm()->connectDatabase(&error), qPrintable(error));
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from \"维修项目\"")), QVariant(qlonglong(6)));
    }

    void anUnreachableServerShowsTheConnectionMessageWithItsCause() {
        sdtest::ProgramFolderFixture fx(false);
        const IniFile ini = settingsFile();
        QVERIFY(ini.writeString(kDatabaseSection, kDatabaseTypeKey, kServerDatabaseType));
        QVERIFY(ini.writeString(kDatabaseSection, kServerHostKey, fx.file(QStringLiteral("no-server"))));
        QVERIFY(ini.writeString(kDatabaseSection, kServerPortKey, QStringLiteral("5999")));
        TMAIN main;
        QVERIFY(!main.FormCreate());
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].text, QStringLiteral("无法连接到指定的数据库！请重试！"));
        QCOMPARE(Dialogs::shown()[0].caption, QStringLiteral("错误"));
        QCOMPARE(Dialogs::shown()[0].icon, Dialogs::Icon::Error);
        QVERIFY2(Dialogs::shown()[0].detail.startsWith(QStringLiteral("无法连接到数据库服务器")),
                 qPrintable(Dialogs::shown()[0].detail));
        QVERIFY(Dialogs::shown()[0].detail.contains(QStringLiteral("no-server")));
    }
};

SD_TEST_MAIN(TestServerBackend)
#include "test_serverbackend.moc"
