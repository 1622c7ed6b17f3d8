// links: data
#include "core/data/Money.h"
#include "support/TestMain.h"

#include <QTest>

#include <limits>

using namespace sd;

// Checks sd::Money, which counts an amount in ten-thousandths as a signed 64-bit number, through
// its text, its rounding and its checked sums. Where a function has a twin ending in _data, Qt
// Test runs the twin first and then the function once for each row, so the names and types given
// to QFETCH must match the columns. Typed text goes through parse with its limit of ten million
// either way, while parseStored and fromUnits reach the larger values. No state is kept between
// the tests.
class TestMoney : public QObject {
    Q_OBJECT
private slots:
    // The units column is the amount times 10000, so "12" gives 120000. Rows with ok false carry a
    // 0 that parse() does not compare.
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qlonglong>("units");
        QTest::addColumn<bool>("tooLarge"); // refused for its size, not its form
        QTest::newRow("whole") << "12" << true << 120000LL << false;
        QTest::newRow("two decimals") << "3350.50" << true << 33505000LL << false;
        QTest::newRow("four decimals") << "0.0001" << true << 1LL << false;
        QTest::newRow("leading point") << ".5" << true << 5000LL << false;
        QTest::newRow("trailing point") << "7." << true << 70000LL << false;
        QTest::newRow("negative") << "-100" << true << -1000000LL << false;
        QTest::newRow("blanks around") << "  8.25 " << true << 82500LL << false;
        QTest::newRow("zero") << "0" << true << 0LL << false;
        QTest::newRow("empty") << "" << false << 0LL << false;
        QTest::newRow("blank") << "   " << false << 0LL << false;
        QTest::newRow("minus only") << "-" << false << 0LL << false;
        QTest::newRow("point only") << "." << false << 0LL << false;
        QTest::newRow("two points") << "1..2" << false << 0LL << false;
        QTest::newRow("inner minus") << "1-2" << false << 0LL << false;
        QTest::newRow("exponent") << "1e3" << false << 0LL << false;
        // A fifth decimal would be a tenth of a unit; it is refused as a matter of form, not
        // rounded away.
        QTest::newRow("five decimals") << "1.00001" << false << 0LL << false;
        QTest::newRow("thousands separator") << "1,000" << false << 0LL << false;
        // These are digits to Unicode too, so a general digit test would let them through; parse
        // must take ASCII digits only.
        QTest::newRow("full-width digits") << "１２" << false << 0LL << false;
        QTest::newRow("the limit") << "10000000" << true << 100000000000LL << false;
        QTest::newRow("the negative limit") << "-10000000.0000" << true << -100000000000LL << false;
        // One unit past the limit, 100000000001. The text is well formed, so the refusal must be
        // put down to size.
        QTest::newRow("just over the limit") << "10000000.0001" << false << 0LL << true;
        // Twenty digits overflow 64 bits even before the scaling by 10000, and this must still be
        // reported as too large.
        QTest::newRow("too large") << "99999999999999999999" << false << 0LL << true;
        QTest::newRow("largest stored") << "922337203685476.9999" << false << 0LL << true;
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qlonglong, units);
        QFETCH(bool, tooLarge);
        // Starts as the opposite of what is expected, so the last comparison holds only if parse
        // sets the flag in every case, success included.
        bool refusedForSize = !tooLarge;
        auto m = Money::parse(text, &refusedForSize);
        QCOMPARE(m.has_value(), ok);
        // A failed QCOMPARE leaves the function, so m is known to hold a value here when ok is
        // true.
        if (ok)
            QCOMPARE(m->units(), units);
        QCOMPARE(refusedForSize, tooLarge);
    }

    void sumsAtTheLimitStayExact() {
        const Money max = *Money::parse(QStringLiteral("10000000"));
        // The limit binds what parse reads, not what a sum may reach.
        QCOMPARE(max.checkedAdd(max)->toString(2), QStringLiteral("20000000.00"));
        // Ten million amounts at the limit, either sign, still add up within the stored range.
        QVERIFY(Money::kMaxUnits <= std::numeric_limits<std::int64_t>::max() / 10'000'000);
        // Amounts from before the limit (a legacy file) are read in full, and never wrap.
        const Money stored = *Money::parseStored(QStringLiteral("922337203685476.9999"));
        QCOMPARE(stored.units(), 9223372036854769999LL);
        // Refused although its 9223372036854770000 units would fit in 64 bits; checkedFromYuan
        // does accept this amount.
        QVERIFY(!Money::parseStored(QStringLiteral("922337203685477")));
        QCOMPARE(stored.checkedAdd(stored), std::nullopt);
        QCOMPARE(stored.checkedAdd(*stored.checkedNegate()), Money());
    }

    // The ends of the 64-bit range, which a Jet Currency value or a restored file may hold.
    void endsOfTheRange_data() {
        QTest::addColumn<qlonglong>("units");
        QTest::addColumn<QString>("four");      // toString(4)
        QTest::addColumn<QString>("two");       // toString(2)
        QTest::addColumn<QString>("zero");      // toString(0)
        QTest::addColumn<bool>("negatable");    // checkedNegate gives the opposite
        QTest::addColumn<bool>("storedParses"); // parseStored reads toString(4) back
        constexpr qlonglong min = std::numeric_limits<qlonglong>::min();
        constexpr qlonglong max = std::numeric_limits<qlonglong>::max();
        // The smallest value has no opposite, since the largest is one unit short of it. With no
        // decimals, .5808 rounds away from zero, to 478.
        QTest::newRow("smallest") << min << "-922337203685477.5808"
                                  << "-922337203685477.58"
                                  << "-922337203685478" << false << false;
        QTest::newRow("one above the smallest") << min + 1 << "-922337203685477.5807"
                                                << "-922337203685477.58"
                                                << "-922337203685478" << true << false;
        QTest::newRow("largest") << max << "922337203685477.5807"
                                 << "922337203685477.58"
                                 << "922337203685478" << true << false;
        QTest::newRow("largest read back") << 9223372036854769999LL << "922337203685476.9999"
                                           << "922337203685477.00"
                                           << "922337203685477" << true << true;
        QTest::newRow("smallest read back") << -9223372036854769999LL << "-922337203685476.9999"
                                            << "-922337203685477.00"
                                            << "-922337203685477" << true << true;
    }
    void endsOfTheRange() {
        QFETCH(qlonglong, units);
        QFETCH(QString, four);
        QFETCH(QString, two);
        QFETCH(QString, zero);
        QFETCH(bool, negatable);
        QFETCH(bool, storedParses);
        // fromUnits takes the raw count, which is how a row gets past the limit of parse.
        const Money m = Money::fromUnits(units);
        QCOMPARE(m.toString(4), four);
        QCOMPARE(m.toString(2), two);
        QCOMPARE(m.toString(0), zero);
        // Equal to the four-decimal text only because no row here ends in a zero; format() covers
        // the trimming.
        QCOMPARE(m.toPlainString(), four);
        // The longest text here, "-922337203685477.5808", takes 21 characters. The string is built
        // from the length write returns, so no terminator is relied on.
        char text[Money::kMaxTextLength];
        QCOMPARE(QString::fromLatin1(text, m.write(text, 4)), four);
        const std::optional<Money> negated = m.checkedNegate();
        QCOMPARE(negated.has_value(), negatable);
        // Skipped for the smallest value, where -units would itself overflow.
        if (negated) {
            QCOMPARE(negated->units(), -units);
            QCOMPARE(m.checkedAdd(*negated), Money());
        }
        const std::optional<Money> read = Money::parseStored(four);
        QCOMPARE(read.has_value(), storedParses);
        if (read)
            QCOMPARE(*read, m);
        // A typed amount never reaches these ends.
        bool tooLarge = false;
        QVERIFY(!Money::parse(four, &tooLarge));
        QVERIFY(tooLarge);
        // Sums past either end are refused, not wrapped; the same sign never cancels out.
        const Money unit = Money::fromUnits(units < 0 ? -1 : 1);
        QCOMPARE(m.checkedAdd(m), std::nullopt);
        // Only at the two exact ends does one more unit outward overflow. From one above the
        // smallest, the step lands on the smallest and is still valid.
        if (units == std::numeric_limits<qlonglong>::min() || units == std::numeric_limits<qlonglong>::max())
            QCOMPARE(m.checkedAdd(unit), std::nullopt);
        else
            QCOMPARE(m.checkedAdd(unit)->units(), units + unit.units());
        // Read as whole yuan, each of these counts would need multiplying by 10000, far past the
        // range.
        QCOMPARE(Money::checkedFromYuan(units), std::nullopt);
    }

    void wholeYuanAtTheEnds() {
        QCOMPARE(Money::checkedFromYuan(922337203685477)->units(), 9223372036854770000LL);
        QCOMPARE(Money::checkedFromYuan(-922337203685477)->units(), -9223372036854770000LL);
        // This would be 9223372036854780000 units, above the largest value, which ends in 775807.
        QCOMPARE(Money::checkedFromYuan(922337203685478), std::nullopt);
        QCOMPARE(Money::checkedFromYuan(-922337203685478), std::nullopt);
    }

    void format_data() {
        QTest::addColumn<qlonglong>("units");
        QTest::addColumn<QString>("two");
        QTest::addColumn<QString>("plain");
        QTest::newRow("zero") << 0LL << "0.00"
                              << "0";
        QTest::newRow("half") << 33505000LL << "3350.50"
                              << "3350.5";
        // The 45 left after the cents is under half of 100, so 1.2345 shows as 1.23.
        QTest::newRow("rounding up") << 12345LL << "1.23"
                                     << "1.2345";
        // Exactly half, 50 of 100, goes away from zero: 1.235 becomes 1.24.
        QTest::newRow("rounding half away") << 12350LL << "1.24"
                                            << "1.235";
        QTest::newRow("carry") << 99950LL << "10.00"
                               << "9.995";
        QTest::newRow("negative") << -1000000LL << "-100.00"
                                  << "-100";
        // Once rounded to zero the minus sign must go too, while the plain text keeps both sign
        // and digits.
        QTest::newRow("tiny negative rounds to zero") << -1LL << "0.00"
                                                      << "-0.0001";
        QTest::newRow("large") << 8426950000LL << "842695.00"
                               << "842695";
    }
    void format() {
        QFETCH(qlonglong, units);
        QFETCH(QString, two);
        QFETCH(QString, plain);
        Money m = Money::fromUnits(units);
        QCOMPARE(m.toString(2), two);
        QCOMPARE(m.toPlainString(), plain);
        // The plain text loses nothing, so it reads back to the same units; every row must stay
        // within the limit of parse.
        QCOMPARE(Money::parse(m.toPlainString())->units(), units);
    }

    void arithmeticIsExact() {
        // Ten thousand cents add up to exactly 100 yuan, which a double would not promise.
        Money sum;
        for (int i = 0; i < 10000; ++i)
            sum = *sum.checkedAdd(*Money::parse(QStringLiteral("0.01")));
        QCOMPARE(sum, Money::fromYuan(100));
        QCOMPARE(Money::parse(QStringLiteral("100"))->checkedAdd(*Money::parse(QStringLiteral("-100"))),
                 Money());
        // A null variant gives no amount, which is kept apart from an amount of zero.
        QCOMPARE(Money::fromVariant(QVariant()), std::nullopt);
        // An integer variant is taken as units, not yuan: 42 stays 42 and does not become 420000.
        QCOMPARE(Money::fromVariant(QVariant(42LL))->units(), 42LL);
    }
};

SD_TEST_GUILESS_MAIN(TestMoney)
#include "test_money.moc"
