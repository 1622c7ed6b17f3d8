// labels: backends
// The SQL fragments in which the engines differ give the same rows on either backend.
#include "db/Database.h"
#include "db/DatabaseBackend.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace sd;

namespace {

// The order matters twice: it is the order the expected lists use, and the position decides which
// rows get a NULL in addTownships. Some names hold a backslash, % or _ as plain text, so the match
// tests can tell a literal character from a wildcard.
const QStringList kTownships = {
    QStringLiteral("Abc"),    QStringLiteral("a\\b"),       QStringLiteral("100%村"), QStringLiteral("北_街"),
    QStringLiteral("北大街"), QStringLiteral("清水镇东村"), QStringLiteral("Àb")};

// Empties the table first, so rows already there cannot turn up in an expected list. Positions 1,
// 3 and 5 get a NULL 村庄, while 0, 2, 4 and 6 get 'x'.
void addTownships(sdtest::ProgramFolderFixture& fx) {
    fx.exec(QStringLiteral("delete from \"乡镇\""));
    for (qsizetype i = 0; i < kTownships.size(); ++i)
        fx.exec(QStringLiteral("insert into \"乡镇\" (\"乡镇\", \"村庄\") values (?, ?)"),
                {kTownships[i], i % 2 ? QVariant() : QVariant(QStringLiteral("x"))});
}

// Runs a backend's condition as the whole where clause, with its placeholder bound from params.
// Sorting by rowid returns the names in the order they were inserted, so lists can be compared
// directly.
QStringList matching(sdtest::ProgramFolderFixture& fx, const QString& where, const QVariantList& params) {
    QStringList found;
    for (const QVariantList& row : fx.rows(QStringLiteral("select \"乡镇\" from \"乡镇\" where ") + where +
                                               QStringLiteral(" order by rowid"),
                                           params))
        found << row.value(0).toString();
    return found;
}

} // namespace

class TestDialectFragments : public QObject {
    Q_OBJECT
private slots:
    void containsMatchFindsAsSqlitesLikeDoes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("ASCII of the other case")
            << QStringLiteral("bC") << QStringList{QStringLiteral("Abc")};
        QTest::newRow("ASCII only is folded") << QStringLiteral("ABC") << QStringList{QStringLiteral("Abc")};
        QTest::newRow("a backslash is itself") << QStringLiteral("\\") << QStringList{QStringLiteral("a\\b")};
        QTest::newRow("a backslash before a letter")
            << QStringLiteral("\\b") << QStringList{QStringLiteral("a\\b")};
        QTest::newRow("% is a wildcard") << QStringLiteral("%") << kTownships;
        // The typed % may stand for no characters or several: after the last 0 of 100%村 it covers
        // the stored % sign, and 村 ends the match.
        QTest::newRow("% inside a text") << QStringLiteral("0%村") << QStringList{QStringLiteral("100%村")};
        // The typed _ covers both a stored underscore and 大, so two names are expected.
        QTest::newRow("_ is one character")
            << QStringLiteral("北_街") << QStringList{QStringLiteral("北_街"), QStringLiteral("北大街")};
        QTest::newRow("Chinese") << QStringLiteral("村")
                                 << QStringList{QStringLiteral("100%村"), QStringLiteral("清水镇东村")};
        QTest::newRow("nothing") << QStringLiteral("南") << QStringList{};
    }

    void containsMatchFindsAsSqlitesLikeDoes() {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        sdtest::ProgramFolderFixture fx;
        addTownships(fx);
        // The text is bound exactly as typed. Matching in the middle of a name is therefore the
        // fragment's work, and the test adds no % of its own.
        QCOMPARE(matching(fx, fx.db().backend().containsMatch(QStringLiteral("\"乡镇\"")), {typed}),
                 expected);
    }

    void containsMatchReadsANumberAsItsText() {
        sdtest::ProgramFolderFixture fx;
        for (const qint64 number : {6305, 777, 1306})
            fx.exec(QStringLiteral("insert into 客户信息 (客户编号, 客户名称) values (?, 'x')"), {number});
        // The digits 30 occur inside 6305 and 1306 but not in 777, hence two rows. The column
        // holds numbers while the bound value is text.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 客户信息 where ") +
                               fx.db().backend().containsMatch(QStringLiteral("客户编号")),
                           {QStringLiteral("30")}),
                 QVariant(qlonglong(2)));
    }

    void nullSafeEqualsTreatsNullsAsEqual() {
        sdtest::ProgramFolderFixture fx;
        addTownships(fx);
        const QString where = fx.db().backend().nullSafeEquals(QStringLiteral("\"村庄\""));
        // A plain = would find no row for a bound NULL; here the three rows at the odd positions
        // must come back.
        QCOMPARE(
            matching(fx, where, {QVariant()}),
            (QStringList{QStringLiteral("a\\b"), QStringLiteral("北_街"), QStringLiteral("清水镇东村")}));
        // The same fragment with a real value must leave the NULL rows out, which gives 7 - 3 = 4.
        QCOMPARE(matching(fx, where, {QStringLiteral("x")}).size(), 4);
    }

    void hintsAndLastIdLeaveTheResultAlone() {
        sdtest::ProgramFolderFixture fx;
        addTownships(fx);
        const DatabaseBackend& dialect = fx.db().backend();
        QStringList sorted = kTownships;
        std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
            return a.toUtf8() < b.toUtf8(); // both engines compare the text byte by byte
        });
        // The names are read in the order of the backend's own sort expression, which may change
        // how the sort is done but not its outcome.
        QStringList ordered;
        for (const QVariantList& row : fx.rows(QStringLiteral("select \"乡镇\" from \"乡镇\" order by ") +
                                               dialect.unindexedOrder(QStringLiteral("\"乡镇\""))))
            ordered << row.value(0).toString();
        QCOMPARE(ordered, sorted);
        // The hint stands between the table name and the where, so the fragment has to fit there,
        // even if it is empty, without changing the count.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from \"操作员\" ") +
                               dialect.indexHint(QStringLiteral("ix_操作员_操作员")) +
                               QStringLiteral("where \"操作员\"=?"),
                           {QStringLiteral("0001")}),
                 QVariant(qlonglong(1)));
        fx.exec(QStringLiteral("insert into \"乡镇\" (\"乡镇\", \"村庄\") values ('新', 'y')"));
        // No other insert may come between the one above and this query, since the id asked for is
        // that of the latest insert.
        QCOMPARE(fx.scalar(dialect.lastInsertedIdSql()),
                 fx.scalar(QStringLiteral("select rowid from \"乡镇\" where \"乡镇\"='新'")));
    }
};

SD_TEST_MAIN(TestDialectFragments)
#include "test_dialectfragments.moc"
