// labels: backends
// The backend under the stores: parameters, values read back alike from either backend,
// the first connect to an empty server database and a server that cannot be reached.
#include "common/IniFile.h"
#include "core/data/Schema.h"
#include "core/data/TableQuery.h"
#include "core/maintenance/Backup.h"
#include "db/Database.h"
#include "db/DatabaseBackend.h"
#include "db/DatabasePassword.h"
#include "gui/app/TMAIN.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace sd;

// The same expected values serve a file and a server, so a difference between the two has to be
// settled under Statement or in the SQL that backend() supplies, not in the tests. One test needs
// a server and skips itself otherwise; the last writes its own server settings and so runs with
// either.
class TestServerBackend : public QObject {
    Q_OBJECT
private slots:
    void aQuestionMarkInQuotesIsNoParameter() {
        sdtest::ProgramFolderFixture fx;
        // Five question marks but two parameters: those in the two string literals and in the
        // quoted column name are part of the text. Counting one of them as a parameter would shift
        // the bindings, and 'x' or 2 would land in the wrong place.
        sd::Statement st(fx.db(), QStringLiteral("select '?', 'it''s ?', ? as \"a?\", ?"));
        st.bindAll({QStringLiteral("x"), 2});
        QVERIFY2(st.next(), qPrintable(st.error()));
        QCOMPARE(st.value(0), QVariant(QStringLiteral("?")));
        QCOMPARE(st.value(1), QVariant(QStringLiteral("it's ?")));
        QCOMPARE(st.value(2), QVariant(QStringLiteral("x")));
        // Compared as a number, so the type a backend gives to a bare parameter does not matter
        // here.
        QCOMPARE(st.value(3).toLongLong(), qint64(2));
        QCOMPARE(st.columnName(2), QStringLiteral("a?"));
    }

    void valuesReadBackAlikeOnEitherBackend() {
        sdtest::ProgramFolderFixture fx;
        // The amount needs more than 32 bits, and the handler is bound as an explicit null.
        fx.exec(
            QStringLiteral(
                "insert into \"收款记录\" (\"日期\", \"客户编号\", \"客户名称\", \"金额\", \"经手人\") "
                "values (?, ?, ?, ?, ?)"),
            {QStringLiteral("2024-05-06"), 17, QStringLiteral("张三"), qint64(12345678901234), QVariant()});
        // Date, name and handler are left out here. Both rows belong to customer 17, so the sum
        // below is 12345678901234 + 6 = 12345678901240.
        fx.exec(QStringLiteral("insert into \"收款记录\" (\"客户编号\", \"金额\") values (?, ?)"), {17, 6});
        const auto rows = fx.rows(QStringLiteral("select %1 from \"收款记录\" order by rowid")
                                      .arg(TableQuery(QStringLiteral("收款记录")).columnList()));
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
        // Both rows match: one was given a null handler, the other got none. A plain = with a null
        // parameter is not true for any row in SQL and would count 0.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from \"收款记录\" where ") +
                               fx.db().backend().nullSafeEquals(QStringLiteral("\"经手人\"")),
                           {QVariant()}),
                 QVariant(qlonglong(2)));
        // like ignores the case of ASCII letters on both.
        fx.exec(QStringLiteral("insert into \"乡镇\" (\"乡镇\", \"村庄\") values ('Abc', 'x')"));
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from \"乡镇\" where ") +
                               fx.db().backend().containsMatch(QStringLiteral("\"乡镇\"")),
                           {QStringLiteral("bC")}),
                 QVariant(qlonglong(1)));
        // A typed backslash matches itself on both: like has no escape character.
        fx.exec(QStringLiteral("insert into \"乡镇\" (\"乡镇\", \"村庄\") values ('a\\b', 'x')"));
        // Were the backslash an escape, %\b% would look for a plain b and find 'Abc' as well,
        // giving 2, and %\% would look for a text that ends in a percent sign, giving 0.
        for (const auto& [typed, count] :
             {std::pair{QStringLiteral("\\b"), 1}, std::pair{QStringLiteral("\\"), 1}}) {
            QCOMPARE(fx.scalar(QStringLiteral("select count(*) from \"乡镇\" where ") +
                                   fx.db().backend().containsMatch(QStringLiteral("\"乡镇\"")),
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
        // A null is no integer, so a caller has to ask isInteger before it relies on integer.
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
        for (const QVariantList& row :
             fx.rows(QStringLiteral("select \"维修项目\" from \"维修项目\" order by rowid")))
            items << row[0].toString();
        // Read in rowid order, so the order of the items is compared along with their names.
        QCOMPARE(items, kDefaultRepairItems);
        QVERIFY(missingIndexes(fx.db()).isEmpty());
        // A second connect finds the tables and adds nothing.
        QString error;
        QVERIFY2(fx.dm()->connectDatabase(&error), qPrintable(error));
        // The list compared above has these same six items; filling the table a second time would
        // make it 12.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from \"维修项目\"")), QVariant(qlonglong(6)));
    }

    void anUnreachableServerShowsTheConnectionMessageWithItsCause() {
        sdtest::ProgramFolderFixture fx(false);
        const IniFile ini = settingsFile();
        QVERIFY(ini.writeString(kDatabaseSection, kDatabaseTypeKey, kServerDatabaseType));
        // The host is a path in the test's own folder that the test does not create, so the
        // failure does not depend on a network.
        QVERIFY(ini.writeString(kDatabaseSection, kServerHostKey, fx.file(QStringLiteral("no-server"))));
        QVERIFY(ini.writeString(kDatabaseSection, kServerPortKey, QStringLiteral("5999")));
        TMAIN main;
        // FormCreate has to return false and show a single message: the dialog's text stays
        // general, while its detail gives the cause and names the host that was tried.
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
