// labels: backends
#include "common/IniFile.h"
#include "core/counter/SerialChain.h"
#include "core/counter/Tickets.h"
#include "core/data/Money.h"
#include "core/data/SchemaVersion.h"
#include "core/data/TableQuery.h"
#include "core/security/CurrentOperator.h"
#include "core/security/Permission.h"
#include "core/transactions/EntryStore.h"
#include "db/DatabasePassword.h"
#include "db/ShopSchema.h"
#include "gui/app/TMAIN.h"
#include "gui/counter/QrCode.h"
#include "gui/counter/TicketSlip.h"
#include "gui/counter/Tjiexiu.h"
#include "gui/counter/Tzaixiu.h"
#include "gui/reports/PrintPreviewWindow.h"
#include "gui/reports/Tchaxun.h"
#include "gui/transactions/Tweixiu.h"
#include "gui/ui/DBGrid.h"
#include "support/TestMain.h"
#include "transactions/test_lookup_shop.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTreeWidget>

#include <chrono>
#include <future>
#include <thread>

using namespace sd;
using namespace entrytest;
using namespace Qt::StringLiterals;

namespace {

// Gives an amount in the form in which a money column is read back, so it can stand in an expected
// row: units("150.5") is compared with the stored 预计费用. The parse result is dereferenced
// unchecked, so the argument must be a well-formed amount.
QVariant units(const char* amount) {
    return Money::parse(QString::fromLatin1(amount))->toVariant();
}

// Builds a ticket without going through the window. The serial, fault and dates are the same for
// each customer, so tests that save several tickets tell them apart by number or customer. The
// operator 0002 is the one expected in the first state-log row.
TicketEntry ticketFor(const Customer& c) {
    TicketEntry t;
    t.customer = {QString::number(c.number), c.name, c.contact, c.phone, c.mobile, c.address, c.taxNumber};
    t.model = u"联想 M4900"_s;
    t.serial = u"SN-A"_s;
    t.fault = u"开机无显示"_s;
    t.accessories = u"电源线"_s;
    t.date = QDate(2024, 3, 5);
    t.promised = QDate(2024, 3, 8);
    t.estimate = u"150"_s;
    t.operatorNumber = u"0002"_s;
    return t;
}

// Saves by calling saveTicket directly, for tests whose subject comes after the intake. A failed
// save does not end the test here; it logs both reasons and hands back whatever number the result
// carries, so a caller that depends on the ticket compares the number itself.
qint64 intake(sdtest::ProgramFolderFixture&, Database& db, const TicketEntry& t) {
    const EntryResult r = saveTicket(db, t);
    if (!r.ok)
        qWarning("intake failed: %s %s", qPrintable(r.error), qPrintable(r.refusal));
    return r.number;
}

// Returns the standard output only. A program that does not start or does not finish within 60
// seconds gives an empty string, and the exit code is not looked at, so callers must check for
// text they expect.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the values from the grid's query, not from the painted cells, so the result follows the
// query's row order and is independent of column widths. A closed query gives an empty list, the
// same as one without rows.
QStringList gridColumn(DBGrid* grid, const QString& field) {
    QStringList values;
    Query* q = grid->query();
    const int col = q->columnIndex(field);
    for (int r = 0; q->isOpen() && r < q->recordCount(); ++r)
        values << q->value(r, col).toString();
    return values;
}

// Searches the application's top-level windows because the caller has no pointer to the preview.
// The visibility test passes over a preview that was closed but still exists, which matters when
// one test prints a slip and then a label.
PrintPreviewWindow* openPreview() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* preview = qobject_cast<PrintPreviewWindow*>(w); preview && preview->isVisible())
            return preview;
    }
    return nullptr;
}

// Prints what the open preview shows into `pdf` and closes the preview.
bool printPreviewTo(const QString& pdf) {
    PrintPreviewWindow* preview = openPreview();
    if (!preview)
        return false;
    // The preview is built while events are processed. Printing has to wait until there is at
    // least one page and building has ended; qWaitFor keeps the event loop running meanwhile and
    // gives up after its default timeout.
    if (!QTest::qWaitFor([&] { return preview->previewWidget()->pageCount() > 0 && !preview->isBuilding(); }))
        return false;
    // The format and file name must be set before printNow(), which then writes a file instead of
    // going to a printer.
    preview->printer()->setOutputFormat(QPrinter::PdfFormat);
    preview->printer()->setOutputFileName(pdf);
    preview->printNow();
    preview->close();
    // Lets the close take effect before a caller opens the next preview and searches for it with
    // openPreview().
    QApplication::processEvents();
    // A file that was never written also has size 0 here, so one test covers both a missing and an
    // empty PDF.
    return QFileInfo(pdf).size() > 0;
}

// Starts from a default set and changes one right, so the two logins in the finishing test differ
// in their operator number and this right alone.
Permissions onlyRepairEntry(bool on) {
    Permissions p;
    p.set(Permission::RepairEntry, on);
    return p;
}

} // namespace

// Follows a repair ticket from intake through the workshop states to collection, then its
// printing, search and history. Tests that need data build their own ProgramFolderFixture and add
// their customers first, so the first ticket saved there gets number 1. They act through the
// windows or through the save functions, then compare the message shown and the rows read back by
// SQL. Printing is checked by sending the preview to a PDF and reading that with command-line
// tools.
class TestCounter : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row. Clearing the messages keeps
    // lastShown() from reporting one left by an earlier test, and 0002 is the operator the intake
    // test expects in 经手人.
    void init() {
        Dialogs::clearShown();
        CurrentOperator().Number = u"0002"_s;
    }

    void intakeIsSavedAndFoundInTheWorkshopList() {
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        Tjiexiu w;
        QVERIFY(showActive(&w));
        QVERIFY(!w.BtnSave->isEnabled() && !w.BtnPrint->isEnabled());
        // The customer number followed by Enter looks the customer up, fills in the name and moves
        // the focus on to the model.
        typeText(w.EditCustomer, u"7"_s);
        enterAtFocus();
        QCOMPARE(w.EditName->text(), kZhang.name);
        QCOMPARE(QApplication::focusWidget(), w.EditModel);
        typeText(w.EditModel, u"联想 M4900"_s);
        enterAtFocus();
        // Typing into whichever widget has the focus checks the Enter order as well: SN-A ends up
        // in 主机序列号 only if Enter led from the model to the serial field.
        typeText(QApplication::focusWidget(), u"SN-A"_s);
        enterAtFocus();
        QCOMPARE(QApplication::focusWidget(), w.EditFault);
        // The fault is what the ticket is for.
        sdtest::click(w.BtnSave);
        QCOMPARE(lastShown().text, u"信息不完整！"_s);
        // The refusal must come before anything is written, and the number stays unused: the
        // successful save below still gets 1.
        QCOMPARE(count(fx, u"接修单"_s), 0);
        typeText(w.EditFault, u"开机无显示"_s);
        typeText(w.EditAccessories, u"电源线"_s);
        w.DatePromised->setDate(QDate(2030, 1, 2));
        typeText(w.EditEstimate, u"150.5"_s);
        sdtest::click(w.BtnSave);
        QCOMPARE(lastShown().text, u"接修登记成功！接修单号为1。"_s);
        QCOMPARE(lastShown().icon, Dialogs::Icon::Information);
        const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
        // The whole row is compared, including what the clerk did not type: the date is today's,
        // the state begins as 已接修, and 维修记录号 is null because no repair exists until the machine is
        // collected.
        QCOMPARE(
            fx.rows(
                u"select 单号, 日期, 客户编号, 客户名称, 电话, 地址, 机器型号, 主机序列号, 故障, 随机附件, "
                "约定取机日期, 预计费用, 状态, 维修记录号, 经手人 from 接修单"_s),
            QList<QVariantList>({{1, today, 7, kZhang.name, kZhang.phone, kZhang.address, u"联想 M4900"_s,
                                  u"SN-A"_s, u"开机无显示"_s, u"电源线"_s, u"2030-01-02"_s, units("150.5"),
                                  u"已接修"_s, QVariant(), u"0002"_s}}));
        // After a save the form is emptied and saving is disabled, so a second click cannot store
        // the ticket twice. Slip and label become available because there is now a numbered ticket
        // to print.
        QVERIFY(!w.BtnSave->isEnabled());
        QVERIFY(w.BtnPrint->isEnabled() && w.BtnLabel->isEnabled());
        QCOMPARE(w.EditName->text(), QString());

        // An older ticket waiting five days, one already collected, one returned.
        fx.exec(u"insert into 接修单 (单号, 日期, 客户编号, 客户名称, 状态) values (?, ?, 7, ?, ?)"_s,
                {5, QDate::currentDate().addDays(-5).toString(u"yyyy-MM-dd"_s), kZhang.name, u"等配件"_s});
        // Both are closed states, so tickets 6 and 7 must stay out of the list and out of its
        // footer count of 2.
        fx.exec(
            u"insert into 接修单 (单号, 日期, 客户编号, 状态) values (6, ?, 7, '已取机'), (7, ?, 7, '不修退回')"_s,
            {today, today});
        Tzaixiu list;
        QVERIFY(showActive(&list));
        QCOMPARE(gridColumn(list.GridTickets, u"单号"_s), QStringList({u"5"_s, u"1"_s}));
        QCOMPARE(gridColumn(list.GridTickets, u"等待天数"_s), QStringList({u"5"_s, u"0"_s}));
        QCOMPARE(list.GridTickets->footerText(6), u"2"_s);
        list.ComboState->setCurrentText(u"已接修"_s);
        QCOMPARE(gridColumn(list.GridTickets, u"单号"_s), QStringList({u"1"_s}));
        // A scanned number finds its ticket under any filter; a closed one is named as such.
        typeText(list.EditTicket, u"5"_s);
        // Ticket 5 is in state 等配件, which the 已接修 filter hides. The search therefore has to put
        // the filter back to its first entry before the row can become the current one.
        enterAtFocus();
        QCOMPARE(list.ComboState->currentIndex(), 0);
        QCOMPARE(list.currentTicket(), qint64(5));
        // Ticket 6 exists but is closed, and 99 does not exist at all; the clerk gets a different
        // message for each.
        typeText(list.EditTicket, u"6"_s);
        enterAtFocus();
        QCOMPARE(lastShown().text, u"接修单6的机器已经是“已取机”，不在在修机器中！"_s);
        typeText(list.EditTicket, u"99"_s);
        enterAtFocus();
        QCOMPARE(lastShown().text, u"接修单99不存在！"_s);
    }

    // The customer is present when looked up and gone when the ticket is saved, so the check has
    // to be made again at save time; what the window found earlier is not enough.
    void aDeletedCustomerIsRefused() {
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        Tjiexiu w;
        QVERIFY(showActive(&w));
        typeText(w.EditCustomer, u"7"_s);
        enterAtFocus();
        typeText(w.EditFault, u"不开机"_s);
        // Another workstation deletes the customer while the clerk types.
        fx.exec(u"delete from 客户信息"_s);
        sdtest::click(w.BtnSave);
        QCOMPARE(lastShown().text, missingCustomerText(7));
        QCOMPARE(lastShown().icon, Dialogs::Icon::Error);
        // The sum is 0 only if both tables are empty: a refused intake may not leave a state-log
        // row without its ticket.
        QCOMPARE(count(fx, u"接修单"_s) + count(fx, u"接修单状态记录"_s), 0);
        // The form keeps its text after a refusal, unlike after a successful save, so the clerk
        // does not have to type the fault again.
        QCOMPARE(w.EditFault->text(), u"不开机"_s);
    }

    // `shown` is the state the workstation believes the ticket has, `state` the one asked for.
    // Each row starts from a fresh intake, so the stored state is 已接修 whatever `shown` says. An
    // empty `refusal` means the change must succeed.
    void stateChangesAreCheckedAndLogged_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("technician");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("into repair") << u"已接修"_s << u"维修中"_s << u"李工"_s << QString();
        QTest::newRow("returned unrepaired") << u"已接修"_s << u"不修退回"_s << QString() << QString();
        QTest::newRow("skipping the repair")
            << u"已接修"_s << u"已修好待取"_s << QString() << u"状态不能从“已接修”改为“已修好待取”！"_s;
        // The stored state is 已接修 while the caller still shows 维修中. That mismatch is what stands
        // for a change made elsewhere, and it is refused instead of overwriting the newer state.
        QTest::newRow("changed meanwhile")
            << u"维修中"_s << u"等配件"_s << QString() << u"接修单1已被其他工作站修改，请重新检索！"_s;
        QTest::newRow("nothing changed")
            << u"已接修"_s << u"已接修"_s << QString() << u"状态和维修人员都没有改变！"_s;
    }

    void stateChangesAreCheckedAndLogged() {
        QFETCH(QString, shown);
        QFETCH(QString, state);
        QFETCH(QString, technician);
        QFETCH(QString, refusal);
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        QCOMPARE(intake(fx, fx.db(), ticketFor(kZhang)), qint64(1));
        // The change is made by 0003 and the intake by 0002, so the log rows below show that each
        // step records its own operator.
        const EntryResult r = changeTicket(fx.db(), {1, shown, QString(), state, technician, u"0003"_s});
        QCOMPARE(r.refusal, refusal);
        QCOMPARE(r.ok, refusal.isEmpty());
        const QString stored = refusal.isEmpty() ? state : u"已接修"_s;
        QCOMPARE(fx.scalar(u"select 状态 from 接修单"_s).toString(), stored);
        // The intake's own row, then the change.
        QList<QVariantList> log = {{1, u"0002"_s, QVariant(), u"已接修"_s, QVariant()}};
        // A refused change adds no row. For an accepted one, an empty technician is expected as
        // null, not as an empty string.
        if (refusal.isEmpty())
            log << QVariantList{1, u"0003"_s, u"已接修"_s, state,
                                technician.isEmpty() ? QVariant() : QVariant(technician)};
        QCOMPARE(
            fx.rows(u"select 单号, 操作员, 原状态, 新状态, 维修人员 from 接修单状态记录 order by rowid"_s),
            log);
        // The general operation log is a second record beside the ticket's state log and must
        // follow the same rule: one entry for a change, none for a refusal.
        QCOMPARE(
            fx.scalar(u"select count(*) from 操作日志 where 操作='状态变更' and 表名='接修单' and 编号='1'"_s)
                .toInt(),
            refusal.isEmpty() ? 1 : 0);
    }

    // Two workstations on one server: an intake waits for the other's write and takes the number after it.
    void anIntakeWaitsForAnotherWorkstationsWriteAndNumbersAfterIt() {
        // The test needs two connections writing at once and reads pg_locks, a PostgreSQL view, so
        // it is skipped on the other backend.
        if (!sdtest::serverBackend())
            QSKIP("several workstations share a server only");
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        addCustomer(fx, kZhao);
        QCOMPARE(intake(fx, fx.db(), ticketFor(kZhang)), qint64(1));
        // The transaction stays open while ticket 2 is inserted, so the other workstation's write
        // is under way but not yet visible to anyone else.
        Transaction other(fx.db());
        QVERIFY(other.isActive());
        fx.exec(u"insert into 接修单 (单号, 客户编号, 状态) values (2, 7, '已接修')"_s);
        // The second workstation needs a connection of its own. Going through fx.db() it would run
        // inside the open transaction and have nothing to wait for.
        auto waiting = std::async(std::launch::async, [] {
            Database db;
            if (!db.openServer(databaseServerSettings()))
                return EntryResult{};
            return saveTicket(db, ticketFor(kZhao));
        });
        bool waited = false;
        // Polls for a lock request that has not been granted, up to 200 times at 50 ms, about ten
        // seconds. Seeing one shows that the second intake is really blocked; merely finding the
        // right number later could also be luck of timing.
        for (int i = 0; i < 200 && !waited; ++i) {
            waited = fx.scalar(u"select count(*) from pg_locks where not granted"_s).toLongLong() > 0;
            if (!waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        QVERIFY2(waited, "the second intake did not wait for the first one's transaction");
        // The commit has to come before waiting.get(): the thread is waiting for this transaction,
        // so asking for its result first would block both for good.
        QVERIFY(other.commit());
        const EntryResult saved = waiting.get();
        QVERIFY2(saved.ok, qPrintable(saved.error));
        // Ticket 2 became visible only with the commit. Had the intake picked its number before
        // waiting, it would have chosen 2 and collided with that row.
        QCOMPARE(saved.number, qint64(3));
        QCOMPARE(fx.rows(u"select 单号, 客户编号 from 接修单 order by 单号"_s),
                 QList<QVariantList>({{1, 7}, {2, 7}, {3, 9}}));
    }

    void theWindowMovesATicketOnAndGivesItATechnician() {
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        intake(fx, fx.db(), ticketFor(kZhang));
        Tzaixiu list;
        QVERIFY(showActive(&list));
        // Nothing was clicked: the list makes its first ticket current when it opens, and the
        // state box is filled for that ticket.
        QCOMPARE(list.currentTicket(), qint64(1));
        QCOMPARE(list.ComboNewState->count(), 3); // 已接修 itself, 维修中, 不修退回
        list.ComboNewState->setCurrentText(u"维修中"_s);
        typeText(list.EditTechnician, u"李工"_s);
        sdtest::click(list.BtnChange);
        QCOMPARE(lastShown().text, u"接修单1的状态已保存！"_s);
        QCOMPARE(fx.rows(u"select 状态, 维修人员 from 接修单"_s),
                 QList<QVariantList>({{u"维修中"_s, u"李工"_s}}));
        QCOMPARE(gridColumn(list.GridTickets, u"状态"_s), QStringList({u"维修中"_s}));
        // The operation log keeps state and technician before and after in one text each, with an
        // empty technician written as nothing after the equals sign.
        QCOMPARE(fx.rows(u"select 原值, 新值 from 操作日志 where 操作='状态变更'"_s),
                 QList<QVariantList>({{u"状态=已接修，维修人员="_s, u"状态=维修中，维修人员=李工"_s}}));
        // Waiting for parts, then back in repair: the list follows.
        for (const QString& next : {u"等配件"_s, u"维修中"_s, u"已修好待取"_s}) {
            // Each step starts from the state the one before it stored, so the loop also checks
            // that the window refreshes its ticket and offers the next states after a save.
            list.ComboNewState->setCurrentText(next);
            sdtest::click(list.BtnChange);
            QCOMPARE(fx.scalar(u"select 状态 from 接修单"_s).toString(), next);
        }
        // At the window's opening size the state, its longest, is read whole, however many
        // columns share the width.
        QAbstractItemModel* shown = list.GridTickets->view()->model();
        // Finds the column by its heading, so the check does not depend on the column order. The
        // search can run off the end, hence the test on `state` before it is used.
        int state = 0;
        while (state < shown->columnCount() &&
               shown->headerData(state, Qt::Horizontal).toString() != u"状态"_s)
            ++state;
        QVERIFY(state < shown->columnCount());
        QVERIFY(!list.GridTickets->isCut(state, u"已修好待取"_s));
        // One row from the intake, one from the first change and three from the loop.
        QCOMPARE(count(fx, u"接修单状态记录"_s), 5);
    }

    void finishingATicketSavesTheRepairAndClosesIt() {
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        addCustomer(fx, kZhao);
        // A machine sold to the same customer gives the repair window a second serial it could
        // fill in. Without this row, the check for SN-A below would not show which source is used.
        fx.exec(u"insert into dinggou (id, 客户编号, 主机序列号) values (1, 7, 'SOLD-1')"_s);
        intake(fx, fx.db(), ticketFor(kZhang));
        TMAIN main;
        main.show();
        main.applyLogin(u"0002"_s, onlyRepairEntry(true));
        QVERIFY(main.NJiexiu->isEnabled() && main.NZaixiu->isEnabled());
        main.NZaixiu->trigger();
        auto* list = main.findChild<Tzaixiu*>(u"zaixiu"_s);
        QVERIFY(list);
        QCOMPARE(list->currentTicket(), qint64(1));
        // Finishing does not close the ticket by itself. It opens the repair window filled from
        // the ticket; the ticket changes only when that repair is saved.
        sdtest::click(list->BtnFinish);
        auto* repair = main.findChild<Tweixiu*>(u"weixiu"_s);
        QVERIFY(repair);
        QCOMPARE(repair->ticket(), qint64(1));
        QCOMPARE(repair->Edit6->text(), u"7"_s);
        QCOMPARE(repair->Edit1->text(), kZhang.name);
        QCOMPARE(repair->Edit4->text(), u"SN-A"_s); // the machine that came in, not the one sold
        QCOMPARE(repair->Edit8->text(), u"SN-A"_s);
        QCOMPARE(repair->Memo1->toPlainText(), u"开机无显示"_s);
        QVERIFY(repair->BitBtn2->isEnabled());
        // The ticket supplies customer, serial and fault. The repaired item and the fee are
        // entered here.
        repair->ListView1->topLevelItem(0)->setCheckState(0, Qt::Checked);
        typeText(repair->Edit5, u"120"_s);
        sdtest::click(repair->BitBtn2);
        QCOMPARE(lastShown().text, u"维修资料录入成功！"_s);
        QCOMPARE(fx.rows(u"select id, 客户编号, 主机序列号, 备注 from 维修记录"_s),
                 QList<QVariantList>({{1, 7, u"SN-A"_s, u"开机无显示"_s}}));
        // Saving the repair also moves the ticket to 已取机 and stores the repair's number in it,
        // which links the two records.
        QCOMPARE(fx.rows(u"select 状态, 维修记录号 from 接修单"_s), QList<QVariantList>({{u"已取机"_s, 1}}));
        QCOMPARE(fx.scalar(u"select 新状态 from 接修单状态记录 order by rowid desc"_s).toString(),
                 u"已取机"_s);
        QVERIFY(gridColumn(list->GridTickets, u"单号"_s).isEmpty()); // off the workshop list
        // The window lets go of the ticket after the save, so the next repair entered there is not
        // tied to a closed ticket.
        QCOMPARE(repair->ticket(), qint64(0));

        // The same ticket once more, or for another customer: the repair is not saved at all.
        RepairEntry again;
        again.customer = {u"7"_s, kZhang.name, {}, {}, {}, {}, {}};
        again.items = repairItemsText({u"主机"_s});
        again.fee = u"10"_s;
        again.profit = u"0"_s;
        again.date = QDate(2024, 3, 9);
        again.ticket = 1;
        QCOMPARE(saveRepair(fx.db(), again).refusal, u"接修单1已经是“已取机”，不能再次取机！"_s);
        intake(fx, fx.db(), ticketFor(kZhang));
        // Ticket 2 belongs to customer 7 while the entry now names 9. The ticket is still open, so
        // this reaches the ownership check and not the one for closed tickets.
        again.ticket = 2;
        again.customer.number = u"9"_s;
        QCOMPARE(saveRepair(fx.db(), again).refusal, u"接修单2不是这位客户的，请从在修机器中重新取机！"_s);
        // Both counts still come from the first repair: a refusal over the ticket leaves neither a
        // repair nor an account entry behind, and ticket 2 keeps its state.
        QCOMPARE(count(fx, u"维修记录"_s), 1);
        QCOMPARE(count(fx, u"帐款明细"_s), 1);
        QCOMPARE(fx.scalar(u"select 状态 from 接修单 where 单号=2"_s).toString(), u"已接修"_s);

        // Without the repair-entry right neither counter window opens.
        main.applyLogin(u"0003"_s, onlyRepairEntry(false));
        QVERIFY(!main.NJiexiu->isEnabled() && !main.NZaixiu->isEnabled());
    }

    void intakeSlipAndLabelPrintedToPdf_data() {
        QTest::addColumn<bool>("receipt");
        QTest::newRow("A4, two copies") << false;
        QTest::newRow("receipt paper, one copy") << true;
    }

    void intakeSlipAndLabelPrintedToPdf() {
        QFETCH(bool, receipt);
        SD_SKIP_WITHOUT_LINUX_TOOL("pdftotext");
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        const IniFile ini = settingsFile();
        QVERIFY(ini.writeString(kProgramSection, u"店铺名称"_s, u"城关电脑维修部"_s));
        QVERIFY(ini.writeString(kProgramSection, u"广告语"_s, u"修好每一台电脑"_s));
        QVERIFY(ini.writeString(kProgramSection, kSlipPaperKey, receipt ? kSlipPaperReceipt : kSlipPaperA4));
        // Makes the next number 27, which is easier to recognise in the printed text and in the QR
        // code than a 1 would be.
        fx.exec(u"insert into 接修单 (单号, 客户编号, 状态) values (26, 7, '已取机')"_s);
        Tjiexiu w;
        QVERIFY(showActive(&w));
        typeText(w.EditCustomer, u"7"_s);
        enterAtFocus();
        typeText(w.EditSerial, u"SN-A"_s);
        typeText(w.EditFault, u"开机无显示"_s);
        typeText(w.EditEstimate, u"150"_s);
        sdtest::click(w.BtnSave);
        QCOMPARE(w.savedTicket(), qint64(27));

        sdtest::click(w.BtnPrint);
        // A small screen (the test platform's is 800x600) holds the whole preview, its toolbar too.
        QVERIFY(openPreview());
        QVERIFY(openPreview()->height() <= openPreview()->screen()->availableSize().height());
        const QString pdf = QDir(fx.path()).filePath(u"slip.pdf"_s);
        QVERIFY(printPreviewTo(pdf));
        const QString text = run(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
        for (const QString& expected :
             {u"城关电脑维修部"_s, u"修好每一台电脑"_s, u"接修单号：27"_s, u"SN-A"_s, u"开机无显示"_s,
              u"预计费用：150.00元"_s, u"客户签名"_s, kZhang.name})
            QVERIFY2(text.contains(expected), qPrintable(expected + u" not in:\n"_s + text));
        // A4 carries two copies and so the number twice, while receipt paper carries one. The 客户联
        // mark appears only where there is a second copy to tell apart.
        QCOMPARE(text.count(u"接修单号：27"_s), receipt ? 1 : 2);
        QCOMPARE(text.contains(u"客户联"_s), !receipt);
        QCOMPARE(run(u"pdfinfo"_s, {pdf}).contains(QRegularExpression(u"Pages:\\s+1\\n"_s)), true);

        // The QR code a scanner reads back is the ticket number.
        const QString zbar = QStandardPaths::findExecutable(u"zbarimg"_s);
        // The decoder is optional: without zbarimg this part is passed over and the rest of the
        // test still counts.
        if (!zbar.isEmpty()) {
            // pdftoppm adds .png to the name it is given, and -singlefile keeps it from adding a
            // page number, so the file read next is slip.png.
            const QString png = QDir(fx.path()).filePath(u"slip"_s);
            run(u"pdftoppm"_s, {u"-r"_s, u"200"_s, u"-png"_s, u"-singlefile"_s, pdf, png});
            const QStringList codes =
                run(zbar, {u"--raw"_s, u"-q"_s, png + u".png"_s}).split(u'\n', Qt::SkipEmptyParts);
            // zbarimg prints a line for each code it finds, so A4 must give 27 twice and receipt
            // paper once.
            QCOMPARE(codes, QStringList(receipt ? 1 : 2, u"27"_s));
        }

        sdtest::click(w.BtnLabel);
        const QString label = QDir(fx.path()).filePath(u"label.pdf"_s);
        QVERIFY(printPreviewTo(label));
        const QString labelText = run(u"pdftotext"_s, {label, u"-"_s});
        QVERIFY2(labelText.contains(u"27"_s), qPrintable(labelText));
        const QString info = run(u"pdfinfo"_s, {label});
        // At 72 points to the inch, 50 / 25.4 * 72 is 141.7 and 30 / 25.4 * 72 is 85.04, which
        // pdfinfo rounds to 142 x 85.
        QVERIFY2(info.contains(QRegularExpression(u"Page size:\\s+142 x 85 pts"_s)),
                 qPrintable(info)); // 50 by 30 mm
    }

    void theQrCodeAsPaintedHoldsLibqrencodesModules() {
        // Without a decoder at hand this is what proves the printed code: each module of the
        // painted square is the module libqrencode made for the number.
        const std::optional<QrMatrix> qr = qrMatrix(u"27"_s);
        // 21 modules a side is the smallest QR code there is. Comparing with the code for 28 shows
        // that the pattern depends on the number.
        QVERIFY(qr && qr->size >= 21);
        QVERIFY(qrMatrix(u"28"_s)->dark != qr->dark);
        // Four modules of white margin on each side. A code of 21 modules gives 29 and, at 10
        // pixels each, an image 290 pixels wide.
        const int modules = qr->size + 8;
        QImage image(modules * 10, modules * 10, QImage::Format_RGB32);
        // Red is neither of the two colours expected, so a spot that paintQr leaves unpainted,
        // margin included, fails the comparison.
        image.fill(Qt::red);
        {
            QPainter p(&image);
            paintQr(p, QRectF(image.rect()), *qr);
        }
        for (int y = 0; y < modules; ++y) {
            for (int x = 0; x < modules; ++x) {
                const bool inside = x >= 4 && y >= 4 && x < qr->size + 4 && y < qr->size + 4;
                const bool dark = inside && qr->at(x - 4, y - 4);
                // Samples the middle of each 10-pixel module, away from its edges. Module (0, 0)
                // of the code lies at x = y = 4 and is read at pixel (45, 45).
                QCOMPARE(image.pixelColor(x * 10 + 5, y * 10 + 5),
                         dark ? QColor(Qt::black) : QColor(Qt::white));
            }
        }
    }

    void theSerialSearchFollowsReplacementsBothWays() {
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        addCustomer(fx, kZhao);
        // The sale keeps the serial it was made under. The later replacements are recorded only
        // with the repairs, so finding this row from a newer serial requires following the links
        // back.
        fx.exec(u"insert into dinggou (id, 客户编号, 客户名称, 主机序列号) values (1, 7, ?, 'OLD-1')"_s,
                {kZhang.name});
        RepairEntry swap;
        swap.customer = {u"7"_s, kZhang.name, {}, {}, {}, {}, {}};
        swap.items = repairItemsText({u"主机"_s});
        swap.serial = u"NEW-2"_s;
        swap.replacedSerial = u"OLD-1"_s;
        swap.fee = u"300"_s;
        swap.profit = u"0"_s;
        swap.date = QDate(2024, 4, 1);
        QVERIFY(saveRepair(fx.db(), swap).ok);
        QCOMPARE(fx.rows(u"select 维修记录号, 原序列号, 新序列号 from 机器更换记录"_s),
                 QList<QVariantList>({{1, u"OLD-1"_s, u"NEW-2"_s}}));
        // A second replacement later: the chain goes on.
        swap.serial = u"NEW-3"_s;
        swap.replacedSerial = u"NEW-2"_s;
        QVERIFY(saveRepair(fx.db(), swap).ok);
        // A repair that replaced nothing adds no link.
        swap.replacedSerial = QString();
        // The serial is still NEW-3, so this repair belongs to the machine without extending the
        // chain: three repairs, but two links.
        QVERIFY(saveRepair(fx.db(), swap).ok);
        QCOMPARE(count(fx, u"机器更换记录"_s), 2);

        Tchaxun w;
        QVERIFY(showActive(&w));
        // Whichever serial of the chain is typed, the result is the same: the one sale under OLD-1
        // and all three repairs. From NEW-2 the search has to go in both directions.
        for (const QString& serial : {u"OLD-1"_s, u"NEW-2"_s, u"NEW-3"_s}) {
            typeText(w.EditSerial, serial);
            sdtest::click(w.BtnSerial);
            QCOMPARE(gridColumn(w.DBGridEh1, u"主机序列号"_s), QStringList({u"OLD-1"_s}));
            QCOMPARE(gridColumn(w.DBGridEh2, u"id"_s).size(), 3);
            QCOMPARE(w.Edit4->text(), u"7"_s);
            QCOMPARE(w.Edit1->text(), kZhang.name);
            QCOMPARE(w.Edit3->text(), kZhang.phone);
        }
        // Records of the machine under two customers: none of them is shown as its owner.
        fx.exec(u"insert into dinggou (id, 客户编号, 主机序列号) values (2, 9, 'NEW-3')"_s);
        typeText(w.EditSerial, u"OLD-1"_s);
        sdtest::click(w.BtnSerial);
        QCOMPARE(gridColumn(w.DBGridEh1, u"id"_s).size(), 2);
        QCOMPARE(w.Edit4->text(), QString());
        QCOMPARE(w.Edit1->text(), QString());
    }

    void theCustomerHistoryListsTheTickets() {
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        addCustomer(fx, kZhao);
        // Gives tickets 1 and 3 to customer 7 and ticket 2 to customer 9, so a list that ignored
        // the customer would show.
        intake(fx, fx.db(), ticketFor(kZhang));
        intake(fx, fx.db(), ticketFor(kZhao));
        intake(fx, fx.db(), ticketFor(kZhang));
        Tchaxun w;
        QVERIFY(showActive(&w));
        QVERIFY(!w.tickets()->isOpen());
        typeText(w.Edit4, u"7"_s);
        enterAtFocus();
        // Newest first, by number here, since the three tickets carry the same date. Looking up
        // the other customer by name must replace these rows, not add to them.
        QCOMPARE(gridColumn(w.GridTickets, u"单号"_s), QStringList({u"3"_s, u"1"_s}));
        QCOMPARE(gridColumn(w.GridTickets, u"状态"_s), QStringList({u"已接修"_s, u"已接修"_s}));
        typeText(w.Edit1, kZhao.name);
        enterAtFocus();
        QCOMPARE(gridColumn(w.GridTickets, u"单号"_s), QStringList({u"2"_s}));
    }

    void anUpgradeAddsTheCounterTables() {
        sdtest::ProgramFolderFixture fx;
        // Dropping the tables turns a current database into one from before the counter existed,
        // which is what the upgrade has to recognise and complete.
        for (const QString& table : counterTableNames())
            fx.exec(u"drop table "_s + quotedName(table));
        QVERIFY(!pendingUpgradeSteps(fx.db(), kSchemaVersion).isEmpty());
        QString error;
        QVERIFY2(runUpgradeSteps(fx.db(), pendingUpgradeSteps(fx.db(), kSchemaVersion), {}, nullptr, &error),
                 qPrintable(error));
        for (const QString& table : counterTableNames())
            QVERIFY(fx.db().tableExists(table));
        addCustomer(fx, kZhang);
        // Saving a ticket shows that the tables created by the upgrade have the columns an intake
        // needs, beyond merely existing.
        QCOMPARE(intake(fx, fx.db(), ticketFor(kZhang)), qint64(1));
    }
};

// Supplies the program's entry point for this class. The moc include after it is needed because a
// Q_OBJECT class defined in a .cpp file has its generated code compiled in the same file.
SD_TEST_MAIN(TestCounter)
#include "test_counter.moc"
