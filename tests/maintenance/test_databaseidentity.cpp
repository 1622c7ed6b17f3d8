// labels: backends
// links: data
#include "common/ProgramFolder.h"
#include "core/data/DM1.h"
#include "core/data/LegacyImport.h"
#include "core/data/Schema.h"
#include "core/maintenance/Backup.h"
#include "core/maintenance/Initialise.h"
#include "core/maintenance/Restore.h"
#include "db/Compaction.h"
#include "db/Database.h"
#include "db/DatabaseIdentity.h"
#include "db/DatabasePassword.h"
#include "support/DataSupport.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace sd;

namespace {

// Another shop's database, with a row of its own; `identity` "none" drops its table.
QString otherDatabase(const QString& path, const QString& identity) {
    // The function returns a value, so QVERIFY, which returns without one, cannot be used; a
    // failed creation ends the whole run through qFatal.
    QString error;
    if (!createShopDatabase(path, databasePassword(), &error))
        qFatal("%s", qPrintable(error));
    Database db;
    db.open(path, databasePassword());
    db.exec(QStringLiteral("insert into 维修项目(维修项目) values('另一家')"));
    // An empty `identity` takes neither branch, and the database keeps the one it was created
    // with.
    if (identity == QStringLiteral("none"))
        db.execScript(QStringLiteral("DROP TABLE \"数据库标识\""));
    else if (!identity.isEmpty())
        setDatabaseIdentity(db, identity);
    return path;
}

// Counts the marker row that otherDatabase inserts: 1 shows that the other shop's rows are in
// place, 0 that they are gone.
int otherRows(Database& db) {
    return db.scalar(QStringLiteral("select count(*) from 维修项目 where 维修项目='另一家'")).toInt();
}

} // namespace

// Each test builds its own ProgramFolderFixture, so an identity is only compared with others
// obtained in the same test.
class TestDatabaseIdentity : public QObject {
    Q_OBJECT
private slots:
    void aNewDatabaseHasAnIdentityOfItsOwn() {
        sdtest::ProgramFolderFixture fx;
        const QString identity = databaseIdentity(fx.db());
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(identity).hasMatch(),
                 qPrintable(identity));
        QVERIFY(identity != kDeliveredDatabaseIdentity);
        // The empty string leaves the second database the identity it got at creation, so this
        // compares two independently created ones.
        const QString other = otherDatabase(fx.file(QStringLiteral("other.mdb")), QString());
        QVERIFY(databaseFileIdentity(other, databasePassword()) != identity);
        QCOMPARE(databaseFileIdentity(QStringLiteral(SD_BINARY_DIR "/assets/database/database.mdb"),
                                      databasePassword()),
                 kDeliveredDatabaseIdentity);
    }

    // An older version's database, or the delivered one's copy, gets one id at its first open and keeps it.
    void theFirstOpenGivesOneOnce_data() {
        QTest::addColumn<bool>("delivered");
        QTest::newRow("made by an older version") << false;
        QTest::newRow("a copy of the delivered database") << true;
    }
    void theFirstOpenGivesOneOnce() {
        QFETCH(bool, delivered);
        sdtest::ProgramFolderFixture fx;
        // Both cases start from a database without an id of its own: one carries the id shared by
        // all delivered copies, the other has no identity table at all.
        if (delivered)
            QVERIFY(setDatabaseIdentity(fx.db(), kDeliveredDatabaseIdentity));
        else
            fx.exec(QStringLiteral("DROP TABLE \"数据库标识\""));
        QString error;
        // Connecting again plays the part of the first open, and this is where the new id is
        // expected to be written.
        QVERIFY2(fx.dm()->connectDatabase(&error), qPrintable(error));
        const QString identity = databaseIdentity(fx.db());
        QCOMPARE(identity.size(), 32);
        QVERIFY(identity != kDeliveredDatabaseIdentity);
        // A single row means the delivered id was replaced, not joined by a second one.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from \"数据库标识\"")).toInt(), 1);
        // The second connect must find the id and leave it; one assigned at every open would pass
        // all the checks above and fail here.
        QVERIFY(fx.dm()->connectDatabase(&error));
        QCOMPARE(databaseIdentity(fx.db()), identity);
    }

    void backupRestoreInitialisationAndCompactionKeepIt() {
        sdtest::ProgramFolderFixture fx;
        const QString identity = databaseIdentity(fx.db());
        // Without this, two empty identities would compare equal and the checks below would prove
        // nothing.
        QVERIFY(!identity.isEmpty());
        QString error;
        const QString backup = QDir(backupFolder()).filePath(QStringLiteral("mine.bak"));
        QVERIFY2(backupDatabaseFile(fx.db(), backup, &error), qPrintable(error));
        QCOMPARE(databaseFileIdentity(backup, databasePassword()), identity);

        // A restore brings the file's rows, never its identity.
        for (const QString& theirs :
             {QStringLiteral("9f3c0a5e4b2d1c6f8e7a9b0c1d2e3f40"), QStringLiteral("none")}) {
            // Both rounds use the same path, so the second creation must start afresh: a marker
            // row left from the first round would make otherRows 2.
            const QString other = otherDatabase(fx.file(QStringLiteral("other.mdb")), theirs);
            QVERIFY2(restoreDatabaseFile(*fx.dm(), other, &error), qPrintable(error));
            // Shows that the restore really took place; an unchanged identity alone would also fit
            // a restore that did nothing.
            QCOMPARE(otherRows(fx.db()), 1);
            QCOMPARE(databaseIdentity(fx.db()), identity);
        }
        // The shop's own backup was made before the marker row came in, so restoring it takes the
        // count from 1 back to 0.
        QVERIFY2(restoreDatabaseFile(*fx.dm(), backup, &error), qPrintable(error));
        QCOMPARE(otherRows(fx.db()), 0);
        QCOMPARE(databaseIdentity(fx.db()), identity);

        QVERIFY2(initialiseDatabase(fx.db(), &error), qPrintable(error));
        QCOMPARE(databaseIdentity(fx.db()), identity);

        // Compaction is given the server settings or the file's path, not this connection, so the
        // fixture lets go of the database first and connects again before reading the identity.
        fx.dm()->disconnectDatabase();
        const bool compacted = sdtest::serverBackend()
                                   ? CompactServerDatabase(databaseServerSettings(), &error)
                                   : CompactDatabaseFile(databasePath(), databasePassword(), &error);
        QVERIFY2(compacted, qPrintable(error));
        QVERIFY(fx.dm()->connectDatabase(&error));
        QCOMPARE(databaseIdentity(fx.db()), identity);
    }

    void aConvertedLegacyFileIsANewDatabase() {
        // Skips before the fixture is built, so a server run does no work here.
        if (sdtest::serverBackend())
            QSKIP("a file's conversion");
        sdtest::ProgramFolderFixture fx(false);
        const QString converted = fx.file(QStringLiteral("converted.mdb"));
        QString error;
        QVERIFY2(convertLegacyDatabase(QStringLiteral(SD_FIXTURES_DIR "/jet4/database.mdb"), converted,
                                       databasePassword(), &error),
                 qPrintable(error));
        // Read from the converted file itself, not through the fixture's connection.
        const QString identity = databaseFileIdentity(converted, databasePassword());
        QCOMPARE(identity.size(), 32);
        // The length alone would not do: a conversion that handed out the delivered id must fail
        // too.
        QVERIFY(identity != kDeliveredDatabaseIdentity);
    }
};

SD_TEST_MAIN(TestDatabaseIdentity)
#include "test_databaseidentity.moc"
