// labels: backends
#include "common/FileUtil.h"
#include "common/ProgramFolder.h"
#include "common/Progress.h"
#include "core/data/Schema.h"
#include "core/data/TableQuery.h"
#include "core/maintenance/Backup.h"
#include "core/security/CurrentOperator.h"
#include "db/Database.h"
#include "db/DatabasePassword.h"
#include "gui/app/TMAIN.h"
#include "gui/maintenance/Tzhengli.h"
#include "gui/security/Tloginform.h"
#include "support/DamagedFiles.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <limits>
#include <sys/stat.h>

using namespace sd;

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so a comparison of two
// results proves equal content only where one side is known to hold bytes.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Before the first box this returns a default Shown, because last() on an empty list is not
// allowed in Qt. A test that expected a box then fails on the comparison instead of crashing.
Dialogs::Shown lastShown() {
    return Dialogs::shown().isEmpty() ? Dialogs::Shown{} : Dialogs::shown().last();
}

// SQL parameters cannot stand for table names, so the name is put into the text inside double
// quotes. Pass plain table names without a quote character.
int count(sdtest::ProgramFolderFixture& fx, const QString& table) {
    return fx.scalar(QStringLiteral("select count(*) from \"%1\"").arg(table)).toInt();
}

// Counts through a connection of its own, so it can look into backups and safety copies while the
// fixture keeps its database open. It returns -1 when the file does not open with the program's
// password, which no real count can equal, so an unreadable copy never passes for an empty table.
int countIn(const QString& file, const QString& table) {
    Database db;
    if (!db.open(file, databasePassword()))
        return -1;
    return db.scalar(QStringLiteral("select count(*) from \"%1\"").arg(table)).toInt();
}

// One row in each history table per day, and the master data around them.
void fillShop(sdtest::ProgramFolderFixture& fx, const QStringList& days) {
    // Numbers the days from 1, and the orders, repairs and account entries of one day share the
    // number. For the second day dinggou and 维修记录 get id 2 and 帐款明细 gets the text 订购2.
    int id = 0;
    for (const QString& day : days) {
        ++id;
        fx.exec(QStringLiteral("insert into dinggou(id,日期,客户编号,价格) values(?,?,1,10000)"), {id, day});
        fx.exec(QStringLiteral("insert into 维修记录(id,日期,客户编号,维修费) values(?,?,1,5000)"),
                {id, day});
        fx.exec(QStringLiteral("insert into 帐款明细(id,日期,客户编号,付款情况) values(?,?,1,'未付款')"),
                {QStringLiteral("订购%1").arg(id), day});
        fx.exec(QStringLiteral("insert into 收款记录(日期,客户编号,金额) values(?,1,10000)"), {day});
    }
    fx.exec(QStringLiteral("insert into 客户信息(客户编号,客户名称) values(1,'张三')"));
    fx.exec(QStringLiteral("insert into 乡镇(乡镇,村庄) values('城关镇','东村')"));
    // A new database already holds six repair items, so this one makes seven. Tests that expect 7
    // rely on that sum, and 6 means the table is back to its starting rows.
    fx.exec(QStringLiteral("insert into 维修项目(维修项目) values('电源')"));
    // The second operator beside 0001, who is there from the start. An untouched operator table
    // therefore counts 2 after this function, and a reinitialised one counts 1.
    fx.exec(QStringLiteral("insert into 操作员(操作员,姓名,\"1\") values('0002','王丽',1)"));
}

// Adds rows until the file ends in a part of a 64 KiB copy block smaller than 16 KiB: the size at
// which a copy's last write is held in a buffer until the file is closed.
void growToASmallLastBlock(const QString& file, qint64 atLeast) {
    // QVERIFY and QFAIL return from this helper alone: the test is marked as failed, but the
    // caller runs on with whatever size the file has reached.
    Database db;
    QVERIFY(db.open(file, databasePassword()));
    for (int round = 0; round < 2000; ++round) {
        const qint64 size = QFileInfo(file).size();
        // The remainder modulo 65536 is the length of the last copy block. A file of 270336 bytes
        // is 4 * 65536 + 8192 and is accepted; one of 262144 bytes leaves 0 and needs another
        // round.
        if (size >= atLeast && size % 65536 >= 4096 && size % 65536 <= 16384)
            return;
        // Each round is committed by itself so that the file grows on disk and the next QFileInfo
        // sees the new size. A round adds 20 texts of a little over 300 bytes in UTF-8, about 6
        // KB, which is less than the 12 KB span of accepted remainders, so the growth is unlikely
        // to step over it.
        Transaction tx(db);
        for (int i = 0; i < 20; ++i)
            QVERIFY(db.exec(
                QStringLiteral("insert into 维修项目(维修项目) values(?)"),
                {QString(QStringLiteral("项目%1-%2").arg(round).arg(i) + QString(100, QChar(0x5b57)))}));
        QVERIFY(tx.commit());
    }
    // Reached only after 2000 rounds without a fitting size; the bound keeps a wrong growth step
    // from looping for ever.
    QFAIL("the file never reached the wanted size");
}

// Finds copies by the end of their name, "-" plus the label plus ".bak", whatever stands before
// it. The labels 恢复前, 初始化前 and 清除前 keep the copies of a restore, an initialisation and a purge
// apart. A missing folder gives an empty list.
QStringList safetyCopies(const QString& label) {
    return QDir(backupFolder())
        .entryList({QStringLiteral("*-") + label + QStringLiteral(".bak")}, QDir::Files);
}

// The success text, then the line naming the one safety copy made before the operation.
QString withSafetyCopy(const QString& success, const QString& label) {
    // Looks into the backup folder at the moment of the call, so call it after the operation whose
    // message is being checked.
    const QStringList copies = safetyCopies(label);
    // With no copy or several there is no single path to expect. The placeholder cannot match a
    // real message, and it puts the number of copies found into the failure output.
    if (copies.size() != 1)
        return QStringLiteral("<%1 safety copies>").arg(copies.size());
    return success + QLatin1Char('\n') + label + QStringLiteral("的数据库已保存为：") +
           QDir::toNativeSeparators(QDir(backupFolder()).filePath(copies[0]));
}

// The tables that a purge cuts by date and an initialisation empties. fillShop writes one row per
// day into each, so one loop can check them all against the same number.
const QStringList kHistoryTables = {QStringLiteral("dinggou"), QStringLiteral("收款记录"),
                                    QStringLiteral("维修记录"), QStringLiteral("帐款明细")};

} // namespace

// Each test creates a ProgramFolderFixture first and the windows after it, so that the windows
// find the temporary database and are destroyed before it. Handlers are called directly, and the
// answers and file names for their dialogs must be queued beforehand, because the boxes appear
// inside the call. A question with no queued answer counts as confirmed, even where its default
// button is Reject; many tests below use this to go ahead without pushing Ok.
class TestMaintenance : public QObject {
    Q_OBJECT
private slots:
    void backupAppendsBakAndReplacesWithoutAsking() {
        if (sdtest::serverBackend())
            QSKIP("compares the backup with the database file byte for byte");
        sdtest::ProgramFolderFixture fx;
        TMAIN main;
        // Gives the source file a known mode, so that the 0600 expected of the backup does not
        // depend on the umask of the test run.
        QVERIFY(QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner));
        const QString chosen = fx.file(QStringLiteral("2024-05-06"));
        Dialogs::pushFileName(chosen);
        main.N3Click();
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("备份数据成功！")});
        QCOMPARE(lastShown().caption, QStringLiteral("提示！"));
        QCOMPARE(lastShown().icon, Dialogs::Icon::Information);
        // The suffix is added to the chosen name, so nothing may be written under the bare name
        // itself.
        QVERIFY(!QFile::exists(chosen));
        QCOMPARE(readAll(chosen + QStringLiteral(".bak")), readAll(databasePath()));
        // A private database gives a private backup.
        QCOMPARE(fileMode(chosen + QStringLiteral(".bak")), 0600);
        QCOMPARE(main.SaveDialog1.fileName, chosen); // kept for next time
        QCOMPARE(main.SaveDialog1.filter, QStringLiteral("BAK文件|*.BAK|所有文件|*.*"));

        // Picking an existing .BAK file still gets ".bak" added.
        QFile existing(fx.file(QStringLiteral("old.BAK")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        // The suffix is added without looking at the one already there: old.BAK becomes
        // old.BAK.bak, and the picked file is left as it was.
        Dialogs::pushFileName(existing.fileName());
        main.N3Click();
        QVERIFY(QFile::exists(fx.file(QStringLiteral("old.BAK.bak"))));
        QCOMPARE(readAll(existing.fileName()), QByteArray());

        // The same name again replaces the first copy.
        fx.exec(QStringLiteral("insert into 维修项目(维修项目) values('电源')"));
        Dialogs::pushFileName(chosen);
        main.N3Click();
        // The first copy held the six starting items. Seven here means the new row is in the file,
        // so the second backup really replaced the first.
        QCOMPARE(countIn(chosen + QStringLiteral(".bak"), QStringLiteral("维修项目")), 7);
        // Three clicks and three success messages: a question before overwriting would have added
        // a fourth entry.
        QCOMPARE(sdtest::messages().size(), 3);
    }

    void backupCancelledOrFailed() {
        sdtest::ProgramFolderFixture fx;
        TMAIN main;
        // The full listing of the folder is compared afterwards, so a stray file under any name
        // would be noticed, not just one with the expected suffix.
        const QStringList before = QDir(fx.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        Dialogs::pushFileCancel();
        main.N3Click();
        // An accepted dialog with an empty name must end like a cancelled one, without a message
        // and without a file called just ".bak".
        Dialogs::pushFileName(QString());
        main.N3Click();
        QVERIFY(sdtest::messages().isEmpty());
        QCOMPARE(QDir(fx.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);

        // A folder stands where the backup file should go.
        QVERIFY(QDir(fx.path()).mkdir(QStringLiteral("blocked.bak")));
        // Taken before the failing attempt, to show that a backup that goes wrong leaves its
        // source unchanged.
        const QByteArray database = readAll(databasePath());
        Dialogs::pushFileName(fx.file(QStringLiteral("blocked")));
        main.N3Click();
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("备份数据失败，请重试！!")});
        QCOMPARE(lastShown().caption, QStringLiteral("错误！"));
        QCOMPARE(lastShown().icon, Dialogs::Icon::Error);
        QVERIFY2(lastShown().detail.contains(QStringLiteral("not a regular file")),
                 qPrintable(lastShown().detail));
        // The folder in the way must survive: the backup may replace an earlier file, but not
        // clear a directory to make room.
        QVERIFY(QFileInfo(fx.file(QStringLiteral("blocked.bak"))).isDir());
        QCOMPARE(readAll(databasePath()), database);
    }

    void backupOnAFullDiskKeepsTheEarlierBackup() {
        if (sdtest::serverBackend())
            QSKIP("grows the database file to a chosen size");
        sdtest::ProgramFolderFixture fx;
        TMAIN main;
        const QString chosen = fx.file(QStringLiteral("2024-05-06"));
        Dialogs::pushFileName(chosen);
        main.N3Click();
        // Kept in memory as the state to be preserved. The check that it is not empty matters,
        // since two unreadable files would also compare equal.
        const QByteArray earlier = readAll(chosen + QStringLiteral(".bak"));
        QVERIFY(!earlier.isEmpty());
        // The database must outgrow the first backup, so that the old and the new copy differ, and
        // it must end in a small block. The last bytes then reach the disk only when the copy is
        // closed, which is the moment where a failure is easiest to miss.
        growToASmallLastBlock(databasePath(), earlier.size() + 1);
        const qint64 size = QFileInfo(databasePath()).size();

        Dialogs::clearShown();
        Dialogs::pushFileName(chosen);
        {
            // For a database of 270336 bytes the limit is 270335: the full blocks are written
            // without complaint and the error comes with the final flush. The braces end the limit
            // before the checks below run.
            sdtest::DiskFull full(size - 1); // only the last byte does not fit
            main.N3Click();
        }
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("备份数据失败，请重试！!")});
        QVERIFY2(lastShown().detail.startsWith(QStringLiteral("磁盘空间已满")),
                 qPrintable(lastShown().detail));
        QCOMPARE(readAll(chosen + QStringLiteral(".bak")), earlier);
        // The copy is built under a .new name and must be removed on failure, or each failed
        // attempt would use up more of a full disk.
        QCOMPARE(QDir(fx.path()).entryList({QStringLiteral("*.new")}, QDir::Files), QStringList());
    }

    void closeOfferRunsTheBackupOnlyWithItsPermission() {
        sdtest::ProgramFolderFixture fx;
        TMAIN main;
        const QString chosen = fx.file(QStringLiteral("copy"));
        // The queue follows the order of the boxes: first the answer to the offer, then the name
        // for the file dialog that the answer opens.
        Dialogs::pushAnswer(Dialogs::Result::Ok);
        Dialogs::pushFileName(chosen);
        main.FormClose();
        QVERIFY(QFile::exists(chosen + QStringLiteral(".bak")));
        const QString made = QStringLiteral("退出系统前软件已经自动进行数据备份！，备份文件名称为当前日期，"
                                            "备份文件存放地址为软件安装目录下的“backup”文件夹下。");
        QCOMPARE(Dialogs::shown().first().text,
                 made +
                     QStringLiteral("您还需要再次手动备份，以便保留备份文件副本吗？点击“确定”再次进行备份，"
                                    "点击“取消”不再次备份！"));
        QCOMPARE(Dialogs::shown().first().icon, Dialogs::Icon::Question);
        QCOMPARE(lastShown().text, QStringLiteral("备份数据成功！"));

        // Without the right: told of the automatic copy, asked nothing.
        main.setGuardedEnabled(Permission::Backup, false);
        Dialogs::clearShown();
        // Nothing should take these two entries. If the offer were still made, they would carry it
        // through and second.bak would appear, which the last check rules out.
        Dialogs::pushAnswer(Dialogs::Result::Ok);
        Dialogs::pushFileName(fx.file(QStringLiteral("second")));
        main.FormClose();
        // One box in all: the notice about the automatic copy, with only an OK button and without
        // the sentence that offers a second backup.
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(lastShown().text, made);
        QCOMPARE(lastShown().caption, QStringLiteral("提示"));
        QCOMPARE(lastShown().icon, Dialogs::Icon::Information);
        QCOMPARE(lastShown().buttons, Dialogs::Buttons::Ok);
        QVERIFY(!QFile::exists(fx.file(QStringLiteral("second.bak"))));
    }

    // A backup of a large shop takes many seconds: a busy box from the start, kept painted while the
    // file is copied as well as while SQLite checks the copy.
    void backupsShowABusyBoxAndKeepItPainted() {
        sdtest::ProgramFolderFixture fx;
        TMAIN main;
        fx.exec(QStringLiteral("insert into 客户信息(客户编号,客户名称) values(1,'改动')"));
        QStringList busy;
        // Writes down the label of the progress box that is modal at that moment. With no such box
        // nothing is added, and the comparison with a one-entry list fails.
        const auto recordBusy = [&busy] {
            if (auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()))
                busy << dialog->labelText();
        };
        // A zero timer fires on the next turn of the event loop. It is set before the call, which
        // blocks until the backup is done, so it can see the box only if the backup itself lets
        // events through.
        QTimer::singleShot(0, recordBusy);
        // Declines the offer of a manual copy, so the box recorded belongs to the automatic backup
        // alone.
        Dialogs::pushAnswer(Dialogs::Result::Cancel);
        main.FormClose();
        QCOMPARE(busy, QStringList{QStringLiteral("正在备份数据，请稍候……")});
        QVERIFY(QFile::exists(automaticBackupPath()));
        QVERIFY(
            Dialogs::shown().first().text.startsWith(QStringLiteral("退出系统前软件已经自动进行数据备份！")));

        busy.clear();
        Dialogs::clearShown();
        // The first timer is used up, so the manual backup needs one of its own; the list was
        // cleared to keep the two runs apart.
        QTimer::singleShot(0, recordBusy);
        Dialogs::pushFileName(fx.file(QStringLiteral("copy")));
        main.N3Click();
        QCOMPARE(busy, QStringList{QStringLiteral("正在备份数据，请稍候……")});
        QCOMPARE(lastShown().text, QStringLiteral("备份数据成功！"));

        // The copy itself gives the window its turns, block by block.
        const QString big = fx.file(QStringLiteral("big"));
        {
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 1 << 20 bytes are 1048576, which is exactly 16 copy blocks of 65536 bytes.
            QCOMPARE(f.write(QByteArray(1 << 20, 'x')), qint64(1 << 20));
        }
        int pumped = 0;
        {
            // The pump counts calls only while it is in scope, so the braces confine the count to
            // this one copy.
            ProgressPump pump([&pumped] { ++pumped; }, 0);
            QVERIFY(copyFileAtomically(big, fx.file(QStringLiteral("big.copy"))));
        }
        // 16 blocks must give at least 16 turns. A copy that gave way only at its start and end
        // would stay far below that.
        QVERIFY2(pumped >= 16, qPrintable(QString::number(pumped)));
        QCOMPARE(readAll(fx.file(QStringLiteral("big.copy"))), readAll(big));
    }

    void restoreReplacesTheDatabaseAndGoesOn() {
        sdtest::ProgramFolderFixture fx;
        TMAIN main;
        fx.exec(QStringLiteral("insert into 客户信息(客户编号,客户名称) values(1,'备份前')"));
        // The name the backup will have once ".bak" has been added to "saved", which is what the
        // dialog returns below.
        const QString backup = fx.file(QStringLiteral("saved.bak"));
        Dialogs::pushFileName(fx.file(QStringLiteral("saved")));
        main.N3Click();
        // The customer is exchanged after the backup, so the names tell the states apart: 备份前 is
        // in the backup, 备份后 in the database about to be replaced.
        fx.exec(QStringLiteral("delete from 客户信息"));
        fx.exec(QStringLiteral("insert into 客户信息(客户编号,客户名称) values(2,'备份后')"));
        QString error;
        // This query stays open across the restore. The checks at the end read it without opening
        // it again, which shows that the restore refreshes open queries on the new file.
        QVERIFY(DM1->ADOQuery3->open(&error));
        QCOMPARE(DM1->ADOQuery3->fieldText(QStringLiteral("客户名称")), QStringLiteral("备份后"));
        // Today's automatic backup has to exist beforehand, so that the test can show the
        // restore's safety copy goes to a file of its own.
        QVERIFY(makeAutomaticBackup(fx.db()));
        const QByteArray automatic = readAll(automaticBackupPath());
        // Read after the last write, so these are the bytes the safety copy has to match.
        const QByteArray replaced = readAll(databasePath());

        Dialogs::clearShown();
        Dialogs::pushFileName(backup);
        QString busy;
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()))
                busy = dialog->labelText();
        });
        main.N12Click();
        QCOMPARE(busy, QStringLiteral("正在恢复数据，请稍候……"));
        QCOMPARE(sdtest::messages(),
                 (QStringList{QStringLiteral("数据库恢复将要覆盖原来数据库中所有的数据，继续吗？"),
                              withSafetyCopy(QStringLiteral("恢复数据成功！"), QStringLiteral("恢复前"))}));
        // The replaced database is kept, and the day's automatic backup is left alone.
        if (!sdtest::serverBackend())
            QCOMPARE(readAll(QDir(backupFolder()).filePath(safetyCopies(QStringLiteral("恢复前"))[0])),
                     replaced);
        // Unlike the byte comparison, this count holds for both backends: the safety copy must
        // open with the program's password and contain the customer.
        QCOMPARE(countIn(QDir(backupFolder()).filePath(safetyCopies(QStringLiteral("恢复前"))[0]),
                         QStringLiteral("客户信息")),
                 1);
        QCOMPARE(readAll(automaticBackupPath()), automatic);
        QCOMPARE(Dialogs::shown()[0].caption, QStringLiteral("数据恢复"));
        QCOMPARE(Dialogs::shown()[0].icon, Dialogs::Icon::Question);
        QCOMPARE(Dialogs::shown()[0].buttons, Dialogs::Buttons::OkCancel);
        QCOMPARE(Dialogs::shown()[0].defaultButton, Dialogs::Default::Reject);
        QCOMPARE(lastShown().caption, QStringLiteral("提示！"));
        QCOMPARE(lastShown().icon, Dialogs::Icon::Information);
        // The restored file is the backup with the row that records this restore in its log.
        QCOMPARE(fx.rows(QStringLiteral("select 操作,原值,新值 from 操作日志")),
                 (QList<QVariantList>{
                     {QStringLiteral("恢复"),
                      QDir(backupFolder()).filePath(safetyCopies(QStringLiteral("恢复前"))[0]), backup}}));
        // The connection works on the restored file, and an open grid query shows it.
        QVERIFY(DM1->ADOConnection1.isOpen());
        // One customer, and by the next check the one from the backup: the old row was replaced
        // and not merged with it.
        QCOMPARE(DM1->ADOQuery3->recordCount(), 1);
        QCOMPARE(DM1->ADOQuery3->fieldText(QStringLiteral("客户名称")), QStringLiteral("备份前"));
        fx.exec(QStringLiteral("insert into 维修项目(维修项目) values('电源')"));
        // Six starting items came back with the backup and the insert made it seven, so the
        // restored database also accepts writes.
        QCOMPARE(count(fx, QStringLiteral("维修项目")), 7);
    }

    // A crafted backup may bring triggers that run with the shop's every change: they do not arrive.
    void restoreLeavesTheTriggersAndViewsOfAForeignFileBehind() {
        sdtest::ProgramFolderFixture fx;
        TMAIN main;
        const QString chosen = fx.file(QStringLiteral("crafted.bak"));
        QVERIFY(createShopDatabase(chosen, databasePassword()));
        {
            // The inner scope ends this connection before the restore reads the file.
            Database db;
            QVERIFY(db.open(chosen, databasePassword()));
            QVERIFY(db.execScript(QStringLiteral(
                "insert into 客户信息(客户编号,客户名称) values(1,'张三'),(2,'李四');"
                "create trigger 清空 after insert on 收款记录 begin delete from 客户信息; end;"
                "create view 全部客户 as select * from 客户信息;"
                // A trigger under the search index's own name with another body.
                "drop trigger \"客户查找_新增\";"
                "create trigger \"客户查找_新增\" after insert on 客户信息 begin delete from 操作员; end;")));
        }
        Dialogs::pushFileName(chosen);
        main.N12Click();
        QCOMPARE(lastShown().text,
                 withSafetyCopy(QStringLiteral("恢复数据成功！"), QStringLiteral("恢复前")));
        // sqlite_master and triggers written for SQLite do not exist on a server, so there the
        // test checks only that the rows themselves arrived.
        if (sdtest::serverBackend()) {
            QCOMPARE(fx.rows(QStringLiteral("select 客户名称 from 客户信息 order by 客户编号")),
                     (QList<QVariantList>{{QStringLiteral("张三")}, {QStringLiteral("李四")}}));
            return;
        }
        QCOMPARE(fx.rows(QStringLiteral("select name from sqlite_master where type in ('trigger','view') and "
                                        "name in ('清空','全部客户')")),
                 QList<QVariantList>{});
        // Would fire 清空 and delete every customer, had that trigger come along with the rows.
        fx.exec(QStringLiteral("insert into 收款记录(日期,客户编号,金额) values('2024-01-01',1,10000)"));
        // Would fire the altered 客户查找_新增 and delete the operators. It is dropped from the name
        // check above because the search index has a trigger of that name itself, so only its
        // effect can tell the two bodies apart.
        fx.exec(QStringLiteral("insert into 客户信息(客户编号,客户名称) values(3,'王五')"));
        // Two customers from the file and the one just added. With 清空 at work the first two would
        // be gone and the count would be 1.
        QCOMPARE(count(fx, QStringLiteral("客户信息")), 3);
        QCOMPARE(count(fx, QStringLiteral("操作员")), 1);
    }

    void restoreConvertsABackupOfTheOldProgram() {
        sdtest::ProgramFolderFixture fx;
        TMAIN main;
        const QString chosen = fx.file(QStringLiteral("2007-02-26.bak"));
        QVERIFY(QFile::copy(QStringLiteral(SD_FIXTURES_DIR "/jet4/database.mdb"), chosen));
        // The chosen file is only read: the conversion has to leave the user's old backup byte for
        // byte as it was.
        const QByteArray jet = readAll(chosen);
        Dialogs::pushFileName(chosen);
        main.N12Click();
        QVERIFY(lastShown().text.startsWith(QStringLiteral("恢复数据成功！\n")));
        QCOMPARE(count(fx, QStringLiteral("客户信息")), 30);
        QCOMPARE(count(fx, QStringLiteral("帐款明细")), 50);
        QCOMPARE(count(fx, QStringLiteral("dinggou")), 30);
        QCOMPARE(readAll(chosen), jet);
        if (sdtest::serverBackend())
            return;
        QCOMPARE(countIn(databasePath(), QStringLiteral("dinggou")), 30); // an encrypted file of ours now
        // The conversion may need files on its way, but none of them may stay beside the database.
        QCOMPARE(QDir(fx.file(QStringLiteral("database"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("database.mdb")});
    }

    void restoreRefusesFilesThatAreNotAShopDatabase_data() {
        // The kind selects the branch that builds the file in the test below; the two must be kept
        // in step, since a kind without a branch creates no file at all.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cause"); // what the detail says, where it names the fault itself
        QTest::newRow("text file") << QStringLiteral("text") << QString();
        QTest::newRow("another key") << QStringLiteral("key") << QString();
        QTest::newRow("without the shop's tables") << QStringLiteral("tables") << QString();
        // Has no branch on purpose: the path is chosen while nothing exists there.
        QTest::newRow("missing file") << QStringLiteral("missing") << QString();
        QTest::newRow("a damaged page") << QStringLiteral("damaged") << QString();
        QTest::newRow("a table with other columns") << QStringLiteral("columns") << QString();
        QTest::newRow("a FIFO") << QStringLiteral("fifo") << QString();
        QTest::newRow("a folder") << QStringLiteral("folder") << QString();
        // Both passed quick_check and table_info; the connection then refused the first.
        QTest::newRow("a table's schema row naming a view")
            << QStringLiteral("view") << QStringLiteral("数据库结构不正确（“乡镇”不是数据表）");
        QTest::newRow("a table's schema row naming an index")
            << QStringLiteral("index") << QStringLiteral("数据库结构不正确（“客户信息”不是数据表）");
        // SQLite dies on it with SIGSEGV: in the child, not in the program.
        QTest::newRow("a page size the codec does not use")
            << QStringLiteral("pagesize")
            << QStringLiteral("读取文件的进程异常终止（信号11）：文件已损坏，或读取所需的内存超过了限制");
        // Amounts another program wrote that no footer could show or sum.
        QTest::newRow("the smallest 64-bit amount")
            << QStringLiteral("smallest")
            << QStringLiteral("数据库中表“dinggou”的第2条记录（列“价格”）的金额超出本系统能够计算的范围。");
        QTest::newRow("amounts whose sum leaves the range")
            << QStringLiteral("sum")
            << QStringLiteral("数据库中表“收款记录”的第3条记录（列“金额”）的金额超出本系统能够计算的范围。");
    }

    void restoreRefusesFilesThatAreNotAShopDatabase() {
        QFETCH(QString, kind);
        QFETCH(QString, cause);
        sdtest::ProgramFolderFixture fx;
        TMAIN main;
        const QString chosen = fx.file(QStringLiteral("chosen.bak"));
        if (kind == QStringLiteral("text")) {
            QFile f(chosen);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a database\n");
        } else if (kind == QStringLiteral("key")) {
            // A complete shop database, but under a different password, so only the key is wrong.
            QVERIFY(createShopDatabase(chosen, QStringLiteral("another-key")));
        } else if (kind == QStringLiteral("tables")) {
            Database db;
            QVERIFY(db.open(chosen, databasePassword(), nullptr, true));
            // Opens with the right password but holds a single one of the shop's tables, so the
            // key alone is not enough to be accepted.
            QVERIFY(db.exec(QStringLiteral("create table 操作员(操作员 text)")));
        } else if (kind == QStringLiteral("damaged")) {
            // Every table is there and the first page reads; one page in the middle does not.
            QVERIFY(createShopDatabase(chosen, databasePassword()));
            // At 256 KiB or more the middle of the file lies far behind the first page, so opening
            // the file still succeeds and the damage is met only by a check that reads on.
            growToASmallLastBlock(chosen, 256 * 1024);
            QByteArray bytes = readAll(chosen);
            // Dividing and multiplying by 4096 rounds the middle down to the start of a page. With
            // 274432 bytes the half is 137216, which is page 33.5, so the 4096 bytes from 135168
            // on are overwritten. Exactly one page is hit and the file keeps its length.
            bytes.replace(bytes.size() / 2 / 4096 * 4096, 4096, QByteArray(4096, '\x5a'));
            QFile f(chosen);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        } else if (kind == QStringLiteral("columns")) {
            // The eight tables, but the operators lack their permission columns.
            QVERIFY(createShopDatabase(chosen, databasePassword()));
            Database db;
            QVERIFY(db.open(chosen, databasePassword()));
            QVERIFY(db.execScript(
                QStringLiteral("drop table 操作员; create table 操作员(操作员 text, 姓名 text, 密码 text);"
                               "insert into 操作员 values('0001','系统管理员','');")));
        } else if (kind == QStringLiteral("view")) {
            QVERIFY(sdtest::writeSchemaTypeMismatchFile(chosen, databasePassword(), QStringLiteral("乡镇"),
                                                        QStringLiteral("view")));
        } else if (kind == QStringLiteral("index")) {
            QVERIFY(sdtest::writeSchemaTypeMismatchFile(chosen, databasePassword(),
                                                        QStringLiteral("客户信息"), QStringLiteral("index")));
        } else if (kind == QStringLiteral("smallest") || kind == QStringLiteral("sum")) {
            QVERIFY(createShopDatabase(chosen, databasePassword()));
            Database db;
            QVERIFY(db.open(chosen, databasePassword()));
            // Half the largest value, rounded up: 4611686018427387904, or 2 to the power of 62.
            // Then big + (big - 2) is 9223372036854775806, one below the limit, and adding 2
            // passes it. The overflow falls on the third row, which is the record the expected
            // message names.
            const qint64 big = std::numeric_limits<qint64>::max() / 2 + 1;
            if (kind == QStringLiteral("smallest")) {
                // The ordinary price becomes id 1 and the smallest 64-bit value id 2, so the
                // expected message must name the second record. That value is a case of its own
                // because its negation does not fit into 64 bits.
                for (const qint64 price : {qint64(10000), std::numeric_limits<qint64>::min()})
                    QVERIFY(db.exec(QStringLiteral("insert into dinggou(id, 客户编号, 价格) values(?, 1, ?)"),
                                    {price == 10000 ? 1 : 2, price}));
            } else {
                // Each fits; the first two sum to the largest amount minus one, the third takes it past.
                for (const qint64 amount : {big, big - 2, qint64(2)})
                    QVERIFY(
                        db.exec(QStringLiteral(
                                    "insert into 收款记录(日期, 客户编号, 金额) values('2024-01-01', 1, ?)"),
                                {amount}));
            }
        } else if (kind == QStringLiteral("pagesize")) {
            QVERIFY(sdtest::writeForeignPageSizeFile(chosen, databasePassword()));
        } else if (kind == QStringLiteral("fifo")) {
            // Nobody writes to this FIFO, so a plain open for reading would wait for ever; the
            // restore has to recognise the file type before that.
            QVERIFY(::mkfifo(QFile::encodeName(chosen).constData(), 0600) == 0);
        } else if (kind == QStringLiteral("folder")) {
            QVERIFY(QDir().mkpath(chosen));
        }
        fx.exec(QStringLiteral("insert into 客户信息(客户编号,客户名称) values(1,'张三')"));
        // Taken after the insert, so that the comparison covers the customer row that the last
        // check reads again.
        const QByteArray database = readAll(databasePath());
        Dialogs::pushFileName(chosen);
        {
            // Guards the click against hanging on the FIFO and is asked before it goes out of
            // scope. It is set up for all kinds, which keeps the test free of another branch.
            sdtest::FifoWatchdog watchdog(chosen);
            main.N12Click();
            QVERIFY2(!watchdog.fired(), "the restore blocked on the FIFO");
        }
        QCOMPARE(lastShown().text, QStringLiteral("恢复数据失败，请重试！!"));
        QCOMPARE(lastShown().caption, QStringLiteral("错误！"));
        QCOMPARE(lastShown().icon, Dialogs::Icon::Error);
        QVERIFY(!lastShown().detail.isEmpty());
        // Rows without a cause require only that some detail is given. Otherwise the detail is
        // either the cause itself or a text of the reading child process that names it.
        if (!cause.isEmpty())
            QVERIFY2(lastShown().detail == cause || sdtest::namesChildCause(lastShown().detail, cause),
                     qPrintable(lastShown().detail));
        QCOMPARE(readAll(databasePath()), database);
        // The file is refused before the safety copy is made, so a wrong choice leaves nothing
        // behind in the backup folder.
        QCOMPARE(safetyCopies(QStringLiteral("恢复前")), QStringList());
        // The program still works on its database.
        QVERIFY(DM1->ADOall->open(QStringLiteral("select 客户名称 from 客户信息"), {}));
        QCOMPARE(DM1->ADOall->fieldText(QStringLiteral("客户名称")), QStringLiteral("张三"));
    }

    void restoreOnAFullDiskKeepsTheDatabase() {
        if (sdtest::serverBackend())
            QSKIP("a restore into a server writes no file after the safety copy");
        sdtest::ProgramFolderFixture fx;
        TMAIN main;
        const QString backup = fx.file(QStringLiteral("big.bak"));
        QVERIFY(createShopDatabase(backup, databasePassword()));
        // The backup is made at least 64 KiB larger than the current database. The same disk limit
        // can then let the safety copy through and still stop the restored file.
        growToASmallLastBlock(backup, QFileInfo(databasePath()).size() + 65536);
        fx.exec(QStringLiteral("insert into 客户信息(客户编号,客户名称) values(1,'张三')"));
        const QByteArray database = readAll(databasePath());
        Dialogs::pushFileName(backup);
        {
            // The safety copy of the small database fits; the last byte of the restored one does not.
            sdtest::DiskFull full(QFileInfo(backup).size() - 1);
            main.N12Click();
        }
        QCOMPARE(lastShown().text, QStringLiteral("恢复数据失败，请重试！!"));
        QVERIFY2(lastShown().detail.startsWith(QStringLiteral("磁盘空间已满")),
                 qPrintable(lastShown().detail));
        // The safety copy was made: the message says where it lies.
        const QStringList kept = safetyCopies(QStringLiteral("恢复前"));
        QCOMPARE(kept.size(), 1);
        QVERIFY2(lastShown().detail.endsWith(
                     QStringLiteral("\n恢复前的数据库已保存为：") +
                     QDir::toNativeSeparators(QDir(backupFolder()).filePath(kept.first()))),
                 qPrintable(lastShown().detail));
        QCOMPARE(readAll(databasePath()), database);
        // A half-written replacement must not stay in the database folder, where only the
        // untouched original belongs.
        QCOMPARE(QDir(fx.file(QStringLiteral("database"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("database.mdb")});
        QVERIFY(DM1->ADOall->open(QStringLiteral("select 客户名称 from 客户信息"), {}));
        QCOMPARE(DM1->ADOall->fieldText(QStringLiteral("客户名称")), QStringLiteral("张三"));
    }

    void restoreCancelledAtTheQuestionOrTheDialog() {
        sdtest::ProgramFolderFixture fx;
        TMAIN main;
        const QString other = fx.file(QStringLiteral("other.bak"));
        QVERIFY(createShopDatabase(other, databasePassword()));
        fx.exec(QStringLiteral("insert into 客户信息(客户编号,客户名称) values(1,'张三')"));
        // The question comes before the file dialog. Cancelling it leaves the file name in the
        // queue, and the second click below picks it up.
        Dialogs::pushAnswer(Dialogs::Result::Cancel);
        Dialogs::pushFileName(other); // never asked for
        main.N12Click();
        // Just the question: a cancelled restore reports neither success nor failure.
        QCOMPARE(sdtest::messages().size(), 1);
        Dialogs::clearShown();
        main.N12Click(); // takes the queued name: restores
        QVERIFY(lastShown().text.startsWith(QStringLiteral("恢复数据成功！\n")));
        // other.bak was created without customers, so zero shows that its content has replaced the
        // database that held one.
        QCOMPARE(count(fx, QStringLiteral("客户信息")), 0);
        Dialogs::clearShown();
        Dialogs::pushFileCancel();
        main.N12Click();
        // Here the question is confirmed and the file dialog cancelled, so once more the question
        // is the only box.
        QCOMPARE(sdtest::messages().size(), 1);
    }

    void initialisationLeavesTheStartingRowsAndTheAdministratorLogsIn() {
        sdtest::ProgramFolderFixture fx;
        fillShop(fx, {QStringLiteral("2024-01-02")});
        // Gives the administrator a password and takes one permission away, so that the login at
        // the end can succeed only if the initialisation resets both.
        fx.exec(QStringLiteral("update 操作员 set 密码='old', \"3\"=0 where 操作员='0001'"));
        TMAIN main;
        Dialogs::pushAnswer(Dialogs::Result::Cancel);
        main.N4Click();
        QCOMPARE(count(fx, QStringLiteral("客户信息")), 1);

        Dialogs::clearShown();
        main.N4Click();
        QCOMPARE(
            sdtest::messages(),
            (QStringList{
                QStringLiteral(
                    "确实进行数据初始化？如果进行本项操作，将要清空数据库中的全部内容！该操作不可恢复！"),
                withSafetyCopy(QStringLiteral("初始化成功！"), QStringLiteral("初始化前"))}));
        // The customer is still in the copy, so the copy was made before the tables were emptied.
        QCOMPARE(countIn(QDir(backupFolder()).filePath(safetyCopies(QStringLiteral("初始化前"))[0]),
                         QStringLiteral("客户信息")),
                 1);
        QCOMPARE(Dialogs::shown()[0].caption, QStringLiteral("数据初始化"));
        QCOMPARE(Dialogs::shown()[0].icon, Dialogs::Icon::Question);
        QCOMPARE(Dialogs::shown()[0].defaultButton, Dialogs::Default::Reject);
        QCOMPARE(lastShown().caption, QStringLiteral("提示！"));
        QCOMPARE(lastShown().icon, Dialogs::Icon::Information);
        for (const QString& table :
             kHistoryTables + QStringList{QStringLiteral("客户信息"), QStringLiteral("乡镇")})
            QCOMPARE(count(fx, table), 0);
        // The added item is gone and the six standard ones are there, so the table is refilled and
        // not just emptied.
        QCOMPARE(fx.rows(QStringLiteral("select 维修项目 from 维修项目 order by rowid")).size(), 6);
        QStringList items;
        for (const QVariantList& row :
             fx.rows(QStringLiteral("select 维修项目 from 维修项目 order by rowid")))
            items << row[0].toString();
        // Reading by rowid gives the order of insertion, so the list must match the defaults in
        // sequence as well as in content.
        QCOMPARE(items, kDefaultRepairItems);
        // The explicit column list fixes the positions used below: 0 is the number, 1 the name and
        // 2 the password.
        const auto operators = fx.rows(QStringLiteral("select %1 from \"操作员\"")
                                           .arg(TableQuery(QStringLiteral("操作员")).columnList()));
        QCOMPARE(operators.size(), 1);
        QCOMPARE(operators[0][0].toString(), QStringLiteral("0001"));
        QCOMPARE(operators[0][1].toString(), QStringLiteral("系统管理员"));
        QVERIFY(operators[0][2].toString().isEmpty());

        // After a restart the administrator logs in with an empty password and every command.
        TMAIN next;
        Tloginform form;
        // The login form has to be connected before the button is clicked, so that the new main
        // window learns of the login and switches its commands on.
        next.connectLogin(&form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        sdtest::click(form.button1);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(CurrentOperator().Number, QStringLiteral("0001"));
        // Goes through every permission, including the one that was set to 0 at the start of the
        // test.
        for (Permission p : kAllPermissions)
            QVERIFY(next.guardedAction(p)->isEnabled());
    }

    void initialisationIsAllOrNothing() {
        sdtest::ProgramFolderFixture fx;
        fillShop(fx, {QStringLiteral("2024-01-02")});
        // Emptying the operators fails after customers and history were already emptied.
        fx.refuse(QStringLiteral("操作员"), QStringLiteral("delete"), QStringLiteral("只读"));
        TMAIN main;
        // No answer is queued, so the question counts as confirmed and the initialisation runs
        // until the refused delete.
        main.N4Click();
        QCOMPARE(lastShown().caption, Dialogs::kApplicationTitle);
        QCOMPARE(lastShown().icon, Dialogs::Icon::Error);
        QVERIFY2(lastShown().text.contains(QStringLiteral("只读")), qPrintable(lastShown().text));
        QVERIFY(!sdtest::messages().contains(QStringLiteral("初始化成功！")));
        // From here on the counts are those fillShop left: 1 customer, 1 order, 6 + 1 repair items
        // and 2 operators. Any other number means that part of the work was kept.
        QCOMPARE(count(fx, QStringLiteral("客户信息")), 1);
        QCOMPARE(count(fx, QStringLiteral("dinggou")), 1);
        QCOMPARE(count(fx, QStringLiteral("维修项目")), 7);
        QCOMPARE(count(fx, QStringLiteral("操作员")), 2);
        // After the failure the transaction must be rolled back and closed; left open, it would
        // take in every later change of the program.
        QVERIFY(!fx.db().inTransaction());
    }

    void purgeDeletesHistoryBeforeTheChosenDay() {
        sdtest::ProgramFolderFixture fx;
        // Two days before the chosen date, the date itself and the day after it, so an error of
        // one day in either direction shows.
        fillShop(fx, {QStringLiteral("2023-12-31"), QStringLiteral("2024-03-09"),
                      QStringLiteral("2024-03-10"), QStringLiteral("2024-03-11")});
        Tzhengli w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("数据整理"));
        QCOMPARE(w.DateTimePicker1->date(), QDate::currentDate());
        // The limit is exclusive: entries of 2024-03-10 itself are kept.
        w.DateTimePicker1->setDate(QDate(2024, 3, 10));

        Dialogs::pushAnswer(Dialogs::Result::Cancel);
        sdtest::click(w.BitBtn1);
        QCOMPARE(lastShown().text, QStringLiteral("确实删除历史记录？该操作不可恢复！"));
        QCOMPARE(lastShown().caption, QStringLiteral("删除历史记录"));
        QCOMPARE(lastShown().buttons, Dialogs::Buttons::OkCancel);
        QCOMPARE(lastShown().defaultButton, Dialogs::Default::Reject);
        // Cancelling deletes nothing, so all four days are still there for the confirmed run that
        // follows.
        QCOMPARE(count(fx, QStringLiteral("dinggou")), 4);

        sdtest::click(w.BitBtn1);
        QCOMPARE(lastShown().text, withSafetyCopy(QStringLiteral("删除成功！"), QStringLiteral("清除前")));
        // All four orders are in the copy, including the two that the purge has just deleted.
        QCOMPARE(countIn(QDir(backupFolder()).filePath(safetyCopies(QStringLiteral("清除前"))[0]),
                         QStringLiteral("dinggou")),
                 4);
        QCOMPARE(lastShown().caption, QStringLiteral("提示"));
        QCOMPARE(lastShown().icon, Dialogs::Icon::Information);
        for (const QString& table : kHistoryTables) {
            QStringList days;
            for (const QVariantList& row :
                 fx.rows(QStringLiteral("select 日期 from \"%1\" order by 日期").arg(table)))
                days << row[0].toString();
            // Of the four days 2023-12-31 and 2024-03-09 are gone, in each of the history tables.
            // The dates are stored as year-month-day text, so their text order is also their order
            // in time.
            QCOMPARE(days, (QStringList{QStringLiteral("2024-03-10"), QStringLiteral("2024-03-11")}));
        }
        // Customers, towns, repair items and operators carry no date to purge by and must keep
        // their rows.
        QCOMPARE(count(fx, QStringLiteral("客户信息")), 1);
        QCOMPARE(count(fx, QStringLiteral("乡镇")), 1);
        QCOMPARE(count(fx, QStringLiteral("维修项目")), 7);
        QCOMPARE(count(fx, QStringLiteral("操作员")), 2);
    }

    void purgeQuestionNamesTheUnpaidEntriesItDeletes_data() {
        QTest::addColumn<QList<QVariantList>>("entries"); // 日期, 付款情况, 应付金额 in ten-thousandths
        QTest::addColumn<QString>("added");
        const QString unpaid = QStringLiteral("未付款");
        const QString paid = QStringLiteral("已付款");
        QTest::newRow("nothing owed before the day")
            << QList<QVariantList>{{QStringLiteral("2024-03-09"), paid, 500000},
                                   {QStringLiteral("2024-03-10"), unpaid, 500000},
                                   {QStringLiteral("2024-03-11"), unpaid, 70000}}
            << QString();
        // Only the first two entries count: 1005000 + 200000 = 1205000 ten-thousandths, which is
        // 120.50. The others drop out for a zero amount, for being paid and for lying on the
        // chosen day, so the text names 2 debts.
        QTest::newRow("owed before the day; a zero amount and the day itself do not count")
            << QList<QVariantList>{{QStringLiteral("2023-12-31"), unpaid, 1005000},
                                   {QStringLiteral("2024-03-09"), unpaid, 200000},
                                   {QStringLiteral("2024-03-09"), unpaid, 0},
                                   {QStringLiteral("2024-03-09"), paid, 90000},
                                   {QStringLiteral("2024-03-10"), unpaid, 30000}}
            << QStringLiteral("\n其中2笔欠款尚未收回，共120.50元，也将被删除。");
    }

    void purgeQuestionNamesTheUnpaidEntriesItDeletes() {
        QFETCH(QList<QVariantList>, entries);
        QFETCH(QString, added);
        sdtest::ProgramFolderFixture fx;
        int id = 0;
        for (const QVariantList& e : entries)
            fx.exec(
                QStringLiteral("insert into 帐款明细(id,日期,客户编号,付款情况,应付金额) values(?,?,1,?,?)"),
                {QStringLiteral("订购%1").arg(++id), e[0], e[1], e[2]});
        Tzhengli w;
        w.show();
        w.DateTimePicker1->setDate(QDate(2024, 3, 10));
        Dialogs::pushAnswer(Dialogs::Result::Cancel);
        sdtest::click(w.BitBtn1);
        // The sentence about debts is appended to the usual question; with nothing owed before the
        // day, added is empty and the question stays as it is.
        QCOMPARE(lastShown().text, QStringLiteral("确实删除历史记录？该操作不可恢复！") + added);
        QCOMPARE(lastShown().icon, Dialogs::Icon::Question);
        QCOMPARE(lastShown().defaultButton, Dialogs::Default::Reject);
        QCOMPARE(count(fx, QStringLiteral("帐款明细")), entries.size());
        // The safety copy is made only after the confirmation, so a cancelled purge leaves none.
        QVERIFY(safetyCopies(QStringLiteral("清除前")).isEmpty());

        // Still deleted once confirmed: the owner was told.
        sdtest::click(w.BitBtn1);
        QCOMPARE(lastShown().text, withSafetyCopy(QStringLiteral("删除成功！"), QStringLiteral("清除前")));
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 帐款明细 where 日期<'2024-03-10'")).toInt(),
                 0);
    }

    void noSafetyCopyNoInitialisationOrPurge() {
        sdtest::ProgramFolderFixture fx;
        fillShop(fx, {QStringLiteral("2024-01-02")});
        // A file where the backup folder should be.
        QVERIFY(QDir(backupFolder()).removeRecursively());
        // A plain file under the folder's own path keeps the folder from being created again,
        // which makes every safety copy fail.
        QFile blocker(backupFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TMAIN main;
        main.N4Click();
        QCOMPARE(lastShown().text,
                 QStringLiteral("无法在backup文件夹中保存初始化前的数据库，数据初始化没有进行。"));
        QCOMPARE(lastShown().icon, Dialogs::Icon::Error);
        Tzhengli w;
        w.show();
        // Any day after 2024-01-02 will do: the order must be due for deletion, or its survival
        // would prove nothing.
        w.DateTimePicker1->setDate(QDate(2025, 1, 1));
        sdtest::click(w.BitBtn1);
        QCOMPARE(lastShown().text,
                 QStringLiteral("无法在backup文件夹中保存清除前的数据库，历史数据清除没有进行。"));
        // Both operations stopped at the missing copy, before their first delete.
        QCOMPARE(count(fx, QStringLiteral("客户信息")), 1);
        QCOMPARE(count(fx, QStringLiteral("dinggou")), 1);
    }

    void purgeIsAllOrNothing() {
        sdtest::ProgramFolderFixture fx;
        fillShop(fx, {QStringLiteral("2024-01-02")});
        // Only one of the four tables refuses, so rows already deleted from the others have to
        // come back through the rollback.
        fx.refuse(QStringLiteral("维修记录"), QStringLiteral("delete"), QStringLiteral("只读"));
        Tzhengli w;
        w.show();
        // The date is left at its starting value, today, so the row of 2024-01-02 lies before it
        // and is due for deletion.
        sdtest::click(w.BitBtn1);
        QCOMPARE(lastShown().caption, Dialogs::kApplicationTitle);
        QCOMPARE(lastShown().icon, Dialogs::Icon::Error);
        QVERIFY(!sdtest::messages().contains(QStringLiteral("删除成功！")));
        for (const QString& table : kHistoryTables)
            QCOMPARE(count(fx, table), 1);
    }

    void menuOpensThePurgeWindowOnce() {
        sdtest::ProgramFolderFixture fx;
        TMAIN main;
        main.show();
        main.N6Click();
        main.N6Click();
        // The second click must reuse the open window, or two of them could stand side by side
        // with different dates.
        QCOMPARE(main.findChildren<Tzhengli*>().size(), 1);
        auto* w = main.findChild<Tzhengli*>();
        // The title is read from the parent widget, because the purge window is shown inside
        // another widget that carries it.
        QCOMPARE(w->parentWidget()->windowTitle(), QStringLiteral("数据整理"));
        // A date being chosen survives a minimise.
        const QDate chosen = QDate::currentDate().addYears(-2);
        // Two years back differs from the starting value, so a window that set itself to today
        // again on being restored would be noticed.
        w->DateTimePicker1->setDate(chosen);
        sdtest::minimiseAndRestore(w);
        QCOMPARE(w->DateTimePicker1->date(), chosen);
        sdtest::click(w->BitBtn2);
        // Gives the event loop a turn, because a closed window may be deleted only then and not
        // within the click.
        QTest::qWait(0);
        QVERIFY(!main.findChild<Tzhengli*>());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included here,
// after the class; without it the test's meta-object would be missing at link time.
SD_TEST_MAIN(TestMaintenance)
#include "test_maintenance.moc"
