// links: data
#include "core/security/PasswordHash.h"
#include "support/TestMain.h"

#include <QRegularExpression>
#include <QTest>

using namespace sd;

class TestPasswordHash : public QObject {
    Q_OBJECT
private slots:
    void hashFormIsSaltedAndSelfDescribing() {
        QString a = HashOperatorPassword(QStringLiteral("lq8888"));
        QString b = HashOperatorPassword(QStringLiteral("lq8888"));
        QVERIFY(a != b); // fresh salt each time
        // Four parts joined by $: the scheme, the round count, 32 hex digits of salt (16 bytes)
        // and 64 hex digits of result (32 bytes, the size of a SHA-256 value).
        QVERIFY(QRegularExpression(QStringLiteral("^pbkdf2-sha256\\$(\\d+)\\$[0-9a-f]{32}\\$[0-9a-f]{64}$"))
                    .match(a)
                    .hasMatch());
        // Sections count from 0, so section 1 is the round count. It is checked as a lower bound,
        // which leaves room to raise it.
        QVERIFY(a.section(QLatin1Char('$'), 1, 1).toInt() >= 100000);
        QVERIFY(isPasswordHash(a));
        QVERIFY(!isPasswordHash(QStringLiteral("lq8888")));
        QVERIFY(!a.contains(QStringLiteral("lq8888")));
    }

    // Hashed values ignore letter case whatever caseMatters says, while plain values follow the
    // flag: "Abc" accepts "aBC" with false and refuses it with true.
    void check_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("caseMatters");
        QTest::addColumn<bool>("expected");
        const QString hashed = HashOperatorPassword(QStringLiteral("Secret密码"));
        QTest::newRow("hash, same") << hashed << "Secret密码" << false << true;
        QTest::newRow("hash, other case") << hashed << "SECRET密码" << false << true;
        QTest::newRow("hash, case never matters") << hashed << "secret密码" << true << true;
        QTest::newRow("hash, wrong") << hashed << "Secret" << false << false;
        QTest::newRow("plain, same") << "Abc"
                                     << "Abc" << false << true;
        QTest::newRow("plain, other case, login") << "Abc"
                                                  << "aBC" << false << true;
        QTest::newRow("plain, other case, exact") << "Abc"
                                                  << "aBC" << true << false;
        // Folding covers just the letters A to Z, so Ä and ä stay different even when case does
        // not matter.
        QTest::newRow("plain, only A-Z fold") << "Ä"
                                              << "ä" << false << false;
        QTest::newRow("empty accepts empty") << ""
                                             << "" << false << true;
        QTest::newRow("empty refuses text") << ""
                                            << "x" << false << false;
        QTest::newRow("hash of empty") << HashOperatorPassword(QString()) << "" << true << true;
        // The prefix is right, but "zz" is not hexadecimal, so the value is not taken for a hash.
        // It is compared as ordinary text and matches itself.
        QTest::newRow("broken hash is plain") << "pbkdf2-sha256$1$zz$zz"
                                              << "pbkdf2-sha256$1$zz$zz" << true << true;
    }
    void check() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, caseMatters);
        QFETCH(bool, expected);
        QCOMPARE(CheckOperatorPassword(stored, typed, caseMatters), expected);
    }
};

// These functions need neither a window nor a database, so there is no fixture and the guiless
// main is enough.
SD_TEST_GUILESS_MAIN(TestPasswordHash)
#include "test_passwordhash.moc"
