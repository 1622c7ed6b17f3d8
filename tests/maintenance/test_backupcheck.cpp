// links: data
#include "common/FileUtil.h"
#include "core/data/Schema.h"
#include "core/maintenance/Backup.h"
#include "db/CipherPages.h"
#include "db/Database.h"
#include "db/DatabasePassword.h"
#include "db/ShopSchema.h"
#include "support/TestMain.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace sd;

namespace {

// An unopenable file gives an empty array, the same as an empty file, so a caller that needs
// contents has to check the size itself.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate drops the old contents, so a shorter buffer leaves no tail of the previous file. A
// QVERIFY that fails here ends this helper only: the test is marked failed, but its caller runs
// on.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size());
}

// A shop database of some 150 pages, most of them rows of 维修项目.
void makeShop(const QString& path, const QString& key) {
    QVERIFY(createShopDatabase(path, key));
    Database db;
    QVERIFY(db.open(path, key));
    // One transaction holds all 400 inserts, so they reach the file together at the commit instead
    // of one commit per row.
    Transaction tx(db);
    // The number keeps the texts distinct and the 100 repeated characters give them bulk: each is
    // 103 (项目0) to 105 (项目399) characters long.
    for (int i = 0; i < 400; ++i)
        QVERIFY(db.exec(QStringLiteral("insert into 维修项目(维修项目) values(?)"),
                        {QVariant(QStringLiteral("项目%1").arg(i) + QString(100, QChar(0x5b57)))}));
    QVERIFY(tx.commit());
}

// Feeds `bytes` in blocks of `block` bytes: the first, then the others from the end back.
void feed(CipherPages& pages, const QByteArray& bytes, int block) {
    std::vector<qsizetype> offsets;
    for (qsizetype at = 0; at < bytes.size(); at += block)
        offsets.push_back(at);
    // The first offset stays in front and the rest turn round: 0, 4096, 8192, 12288 becomes 0,
    // 12288, 8192, 4096. `begin() + 1` needs at least one offset, so `bytes` must not be empty.
    std::reverse(offsets.begin() + 1, offsets.end());
    // The block at the highest offset may be short; qMin stops it at the end of `bytes`, and after
    // the turn it is fed second, not last.
    for (qsizetype at : offsets)
        pages.add(at, bytes.constData() + at, qMin<qsizetype>(block, bytes.size() - at));
}

} // namespace

// Each test works in a QTemporaryDir of its own, so nothing passes from one to another and any of
// them can run alone.
class TestBackupCheck : public QObject {
    Q_OBJECT

private slots:
    // Blocks of one page bring nearly all pages in descending order. Blocks of seven keep the
    // pages ascending inside a block while the blocks themselves descend.
    void pagesAuthenticateInAnyOrder_data() {
        QTest::addColumn<int>("block");
        QTest::newRow("a copy's block") << (1 << 20);
        QTest::newRow("a page") << CipherPages::kPageSize;
        QTest::newRow("seven pages") << 7 * CipherPages::kPageSize;
    }
    void pagesAuthenticateInAnyOrder() {
        QFETCH(int, block);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shop.mdb"));
        makeShop(path, databasePassword());
        const QByteArray bytes = readAll(path);
        // Guards the test's own premise: with too few pages the small blocks would hardly be out
        // of order.
        QVERIFY(bytes.size() > 100 * CipherPages::kPageSize);
        CipherPages pages(databasePassword());
        feed(pages, bytes, block);
        QVERIFY2(pages.allAuthentic(), qPrintable(pages.problem()));
        // The count shows that no page was passed over: a check that ignored some of the pages
        // could still call the rest authentic.
        QCOMPARE(pages.pages(), bytes.size() / CipherPages::kPageSize);
    }

    void aChangedCutOrForeignFileIsNotAuthentic_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        QTest::newRow("a byte of page 70 changed")
            << QStringLiteral("byte") << QStringLiteral("page 70 does not authenticate");
        QTest::newRow("two pages swapped")
            << QStringLiteral("swap") << QStringLiteral("page 60 does not authenticate");
        QTest::newRow("cut inside a page")
            << QStringLiteral("cut") << QStringLiteral("the file ends inside a page");
        QTest::newRow("another key") << QStringLiteral("key")
                                     << QStringLiteral("page 1 does not authenticate");
    }
    void aChangedCutOrForeignFileIsNotAuthentic() {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shop.mdb"));
        // In the `key` case the file is intact and only made under another key; the checker below
        // is still given databasePassword().
        makeShop(path, kind == QStringLiteral("key") ? QStringLiteral("another-key") : databasePassword());
        QByteArray bytes = readAll(path);
        const int page = CipherPages::kPageSize;
        // Pages count from 1 in the problem texts and from 0 in the offsets, so page 70 starts at
        // 69 * page. The xor flips a single bit.
        if (kind == QStringLiteral("byte"))
            bytes[69 * page + 500] = static_cast<char>(bytes[69 * page + 500] ^ 1);
        else if (kind == QStringLiteral("swap")) {
            // Page 60 is set aside because the next line overwrites it. Both pages keep their
            // bytes and change only their places. The problem names the lower one, 60, although
            // later blocks are fed before earlier ones.
            const QByteArray a = bytes.mid(59 * page, page);
            bytes.replace(59 * page, page, bytes.mid(60 * page, page));
            bytes.replace(60 * page, page, a);
        } else if (kind == QStringLiteral("cut"))
            bytes.chop(page / 2);
        CipherPages pages(databasePassword());
        feed(pages, bytes, 4096);
        QVERIFY(!pages.allAuthentic());
        QCOMPARE(pages.problem(), problem);
    }

    // Watchers on two threads see each block while later ones are read and written: every block
    // they see is the file's bytes at its offset, and together they are the whole file once.
    void aCopysWatchersSeeEveryBlockAsItIsInTheFile() {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source"));
        // The extra 123 bytes leave a remainder after the full blocks of 1 MiB, so a short last
        // block is covered too.
        QByteArray bytes(40 * 1024 * 1024 + 123, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
        writeAll(source, bytes);
        // Guards `seen` and `wrong`, which the watch changes from more than one thread.
        std::mutex mutex;
        QList<std::pair<qint64, qint64>> seen;
        int wrong = 0;
        const BlockWatch watch = [&](qint64 offset, const char* data, qint64 size) {
            // As slow as a page check, so blocks wait for the watchers and buffers come back meanwhile.
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            // The range is tested first, so a block reported beyond the end counts as wrong and
            // memcmp never reads past `bytes`.
            const bool same = offset + size <= bytes.size() &&
                              std::memcmp(bytes.constData() + offset, data, static_cast<size_t>(size)) == 0;
            // Taken only after the sleep and the comparison, so that two watchers can really
            // overlap. Mismatches are counted here and judged after the copy, on the test's own
            // thread.
            std::lock_guard lock(mutex);
            seen.append({offset, size});
            wrong += same ? 0 : 1;
        };
        QVERIFY(copyFileAtomically(source, dir.filePath(QStringLiteral("copy")), nullptr, {}, -1, watch));
        // Read without the mutex, which relies on the copy returning only after its last call of
        // the watch.
        QCOMPARE(wrong, 0);
        // Blocks are recorded in the order the threads finish, so they are sorted by offset before
        // the walk.
        std::sort(seen.begin(), seen.end());
        qint64 next = 0;
        // Each block must start where the one before ended. After a block of 1048576 bytes at 0
        // the next offset must be 1048576: a gap gives a larger one, a block seen twice gives 0
        // again.
        for (const auto& [offset, size] : seen) {
            QCOMPARE(offset, next);
            next += size;
        }
        // Catches a missing tail, which the walk alone would not notice.
        QCOMPARE(next, bytes.size());
        QCOMPARE(readAll(dir.filePath(QStringLiteral("copy"))), bytes);
    }

    // The copy is judged by its pages as they went through; a damaged database is not copied as good.
    void aBackupIsTheDatabaseByteForByteAndADamagedOneIsRefused() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shop.mdb"));
        const QString target = dir.filePath(QStringLiteral("copy.bak"));
        makeShop(path, databasePassword());
        {
            // The scope closes the database before its file is read for the comparison and later
            // overwritten.
            Database db;
            QVERIFY(db.open(path, databasePassword()));
            QString error;
            QVERIFY2(backupDatabaseFile(db, target, &error), qPrintable(error));
        }
        QCOMPARE(readAll(target), readAll(path));
        // Removed so that the last check can only find a file left by the second, refused backup.
        QVERIFY(QFile::remove(target));

        // A page of rows in the middle: what quick_check, asked when a page does not authenticate, reads.
        QByteArray bytes = readAll(path);
        // The division rounds down to the start of a page: with 151 pages, half is 75.5 pages and
        // the offset becomes 75 whole pages.
        const qint64 middle = bytes.size() / 2 / CipherPages::kPageSize * CipherPages::kPageSize;
        bytes.replace(middle, CipherPages::kPageSize, QByteArray(CipherPages::kPageSize, '\x5a'));
        writeAll(path, bytes);
        Database db;
        // Opening is expected to succeed despite the overwritten page, so it is the backup that
        // has to find the damage.
        QVERIFY(db.open(path, databasePassword()));
        QString error;
        QVERIFY(!backupDatabaseFile(db, target, &error));
        QVERIFY2(error.startsWith(QStringLiteral("数据库文件已损坏")), qPrintable(error));
        QVERIFY(!QFileInfo::exists(target));
    }
};

SD_TEST_MAIN(TestBackupCheck)
#include "test_backupcheck.moc"
