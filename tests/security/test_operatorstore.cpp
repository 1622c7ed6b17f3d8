// labels: backends
// links: data
#include "core/security/OperatorStore.h"
#include "core/security/PasswordHash.h"
#include "support/DataSupport.h"
#include "support/TestMain.h"

using namespace sd;

// The operator rules without any window: numbering, rights, password forms.
class TestOperatorStore : public QObject {
    Q_OBJECT
private slots:
    // Takes one operator through its whole life, with each step working on the row the step before
    // it left behind.
    void addFindUpdateRemoveRoundTrip() {
        sdtest::ProgramFolderFixture fx;
        Operator op{QStringLiteral("0007"), QStringLiteral("小王"), {}, {}};
        op.permissions.set(Permission::SalesEntry, true);
        op.permissions.set(Permission::Townships, true);
        QVERIFY(OperatorStore::add(fx.db(), op, QStringLiteral("pw")).ok);
        // Exactly the two rights, in their own columns.
        QCOMPARE(fx.scalar(QStringLiteral("select \"8\" + \"17\" from 操作员 where 操作员='0007'")).toInt(),
                 2);
        // The flags are 0 or 1, so a sum of 0 over the other fifteen columns means that none of
        // them is set. This catches a right written to the wrong column, which the sum over "8"
        // and "17" alone would miss.
        QCOMPARE(
            fx.scalar(QStringLiteral("select \"1\"+\"2\"+\"3\"+\"4\"+\"5\"+\"6\"+\"7\"+\"9\"+\"10\"+\"11\"+"
                                     "\"12\"+\"13\"+\"14\"+\"15\"+\"16\" from 操作员 where 操作员='0007'"))
                .toInt(),
            0);
        QCOMPARE(OperatorStore::numberTaken(fx.db(), QStringLiteral("0007")), std::optional<bool>(true));

        auto found = OperatorStore::find(fx.db(), QStringLiteral("0007"));
        // The result has two layers: the outer one must hold a value, and the inner one is empty
        // when no row has the number. Both are tested before the operator is read.
        QVERIFY(found && *found);
        QCOMPARE((*found)->name, QStringLiteral("小王"));
        QVERIFY((*found)->permissions.has(Permission::SalesEntry));
        QVERIFY(!(*found)->permissions.has(Permission::Backup));
        QVERIFY(CheckOperatorPassword((*found)->storedPassword, QStringLiteral("pw"), true));

        // No new password keeps the stored one; the number itself may change.
        Operator changed = **found;
        changed.number = QStringLiteral("0008");
        changed.permissions.set(Permission::SalesEntry, false);
        // The first number finds the row and the one inside the record replaces it, so 0007
        // becomes 0008. Passing nullopt instead of a text is what keeps the password; an empty
        // text would still be a password.
        QVERIFY(OperatorStore::update(fx.db(), QStringLiteral("0007"), changed, std::nullopt).ok);
        auto moved = OperatorStore::find(fx.db(), QStringLiteral("0008"));
        QVERIFY(moved && *moved);
        // Hashes are freshly salted, so equal text proves that the password was not hashed again.
        QCOMPARE((*moved)->storedPassword, (*found)->storedPassword);
        QVERIFY(!(*moved)->permissions.has(Permission::SalesEntry));
        // An outer value with nothing inside: the lookup worked and 0007 is gone, so the row was
        // renamed and not copied.
        QVERIFY(OperatorStore::find(fx.db(), QStringLiteral("0007")).value() == std::nullopt);

        QVERIFY(OperatorStore::remove(fx.db(), QStringLiteral("0008")).ok);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 操作员 where 操作员='0008'")).toInt(), 0);
    }

    void numbersDifferingInCaseAreTaken() {
        sdtest::ProgramFolderFixture fx;
        QVERIFY(OperatorStore::add(fx.db(), Operator{QStringLiteral("ab"), {}, {}, {}}, {}).ok);
        // The lookup must ignore case, as "ab" and "AB" count as one number. The "ac" below shows
        // that it still tells different numbers apart.
        QCOMPARE(OperatorStore::numberTaken(fx.db(), QStringLiteral("AB")), std::optional<bool>(true));
        QCOMPARE(OperatorStore::numberTaken(fx.db(), QStringLiteral("ac")), std::optional<bool>(false));
    }

    void passwordChangeOfAMissingOperatorChangesNothingAndFails() {
        sdtest::ProgramFolderFixture fx;
        OperatorResult r =
            OperatorStore::changePassword(fx.db(), QStringLiteral("9999"), QStringLiteral("x"));
        QVERIFY(!r.ok);
        // An empty error text sets "no such operator" apart from a database failure, which would
        // have something to report.
        QVERIFY(r.error.isEmpty());
        QVERIFY(OperatorStore::changePassword(fx.db(), QStringLiteral("0001"), QStringLiteral("new")).ok);
        const QString stored =
            fx.scalar(QStringLiteral("select 密码 from 操作员 where 操作员='0001'")).toString();
        QVERIFY(isPasswordHash(stored));
        QVERIFY(CheckOperatorPassword(stored, QStringLiteral("new"), true));
    }

    void plainPasswordIsUpgradedOnlyWhileUnchanged() {
        sdtest::ProgramFolderFixture fx;
        // Puts a plain text password in place by SQL, since the store's own calls write hashes.
        fx.exec(QStringLiteral("update 操作员 set 密码='old' where 操作员='0001'"));
        QVERIFY(
            OperatorStore::upgradePlainPassword(fx.db(), QStringLiteral("0001"), QStringLiteral("old")).ok);
        const QString stored =
            fx.scalar(QStringLiteral("select 密码 from 操作员 where 操作员='0001'")).toString();
        QVERIFY(isPasswordHash(stored));
        QVERIFY(CheckOperatorPassword(stored, QStringLiteral("old"), true));
        // Changed meanwhile: left alone.
        QVERIFY(
            OperatorStore::upgradePlainPassword(fx.db(), QStringLiteral("0001"), QStringLiteral("old")).ok);
        // The column now holds a hash and no longer equals 'old', so the second call finds nothing
        // to replace and still reports ok. A second hashing would have brought a new salt and
        // another text.
        QCOMPARE(fx.scalar(QStringLiteral("select 密码 from 操作员 where 操作员='0001'")).toString(), stored);
    }

    // Number and name must both match. Each half is tried alone, so a renamed 0001 or another
    // operator with the administrator's name is not protected.
    void administratorIsProtectedOnlyByNumberAndName() {
        QVERIFY(
            OperatorStore::isProtectedAdministrator(QStringLiteral("0001"), QStringLiteral("系统管理员")));
        QVERIFY(!OperatorStore::isProtectedAdministrator(QStringLiteral("0001"), QStringLiteral("小王")));
        QVERIFY(
            !OperatorStore::isProtectedAdministrator(QStringLiteral("0002"), QStringLiteral("系统管理员")));
    }
};

SD_TEST_MAIN(TestOperatorStore)
#include "test_operatorstore.moc"
