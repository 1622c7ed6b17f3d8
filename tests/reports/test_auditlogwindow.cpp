// labels: backends
#include "core/data/AuditLog.h"
#include "core/security/CurrentOperator.h"
#include "gui/app/TMAIN.h"
#include "gui/reports/Tcaozuorizhi.h"
#include "gui/ui/DBGrid.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QPushButton>

using namespace sd;

// The read-only audit log window and the right that opens it.
class TestAuditLogWindow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function, failed ones included. Resetting the current
    // operator keeps what one test leaves there from reaching the next.
    void cleanup() { CurrentOperator() = {}; }

    void theWindowListsNewestFirstAndFilters() {
        sdtest::ProgramFolderFixture fx;
        // The times ascend with the index, and the index is stored as 编号. The expected lists below
        // can therefore be read as positions in these three lists, newest first.
        const QStringList times = {
            QStringLiteral("2024-03-01 09:00:00"), QStringLiteral("2024-03-02 10:00:00"),
            QStringLiteral("2024-03-02 18:30:00"), QStringLiteral("2024-03-04 08:00:00")};
        const QStringList who = {QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0001"),
                                 QStringLiteral("0001")};
        const QStringList what = {audit::kDelete, audit::kCorrect, audit::kDelete, audit::kCollect};
        for (int i = 0; i < times.size(); ++i)
            fx.exec(QStringLiteral("insert into 操作日志 (时间, 操作员, 操作, 表名, 编号, 原值, 新值) values "
                                   "(?,?,?,'dinggou',?,'','')"),
                    {times[i], who[i], what[i], QString::number(i)});
        TMAIN main;
        main.show();
        // The lambda is called on the spot and builds a permission set in which only the Operators
        // right is switched on, the one right this command needs.
        main.applyLogin(QStringLiteral("0001"), [] {
            Permissions p;
            p.set(Permission::Operators, true);
            return p;
        }());
        QVERIFY(main.NLog->isEnabled());
        main.NLog->trigger();
        auto* window = main.findChild<Tcaozuorizhi*>(QStringLiteral("caozuorizhi"));
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("操作日志查询"));
        auto* from = sdtest::find<QDateEdit>(window, QStringLiteral("DateTimePicker1"));
        auto* to = sdtest::find<QDateEdit>(window, QStringLiteral("DateTimePicker2"));
        auto* operators = sdtest::find<QComboBox>(window, QStringLiteral("ComboBox1"));
        auto* actions = sdtest::find<QComboBox>(window, QStringLiteral("ComboBox2"));
        auto* grid = sdtest::find<DBGrid>(window, QStringLiteral("DBGridEh1"));
        QVERIFY(from && to && operators && actions && grid);
        QCOMPARE(operators->currentText(), QStringLiteral("全部"));
        // The entry 全部 plus the two distinct operators; 0001 appears once although it has three
        // log rows.
        QCOMPARE(operators->count(), 3);
        // Greater than 0 rules out both -1, which findText returns for a missing entry, and the
        // first position in the list.
        QCOMPARE(actions->findText(audit::kCollect) > 0, true);

        // Reads column 4 of the shown rows from top to bottom. It holds the 编号 written above, so
        // the result gives both the selection and its order.
        auto keys = [grid] {
            QStringList shown;
            for (int r = 0; r < grid->query()->recordCount(); ++r)
                shown << grid->cellText(r, 4);
            return shown;
        };
        struct Case {
            QDate from, to;
            QString who, what;
            QStringList expected;
        };
        // Of the four rows, 0001 with 删除 keeps 2 and 0: row 3 has another action and row 1 another
        // operator. 0002 with 删除 finds nothing, because that operator's single row is a
        // correction.
        const QList<Case> cases = {
            {QDate(2024, 3, 1),
             QDate(2024, 3, 4),
             QStringLiteral("全部"),
             QStringLiteral("全部"),
             {QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("0")}},
            // The end day counts to its last second.
            {QDate(2024, 3, 2),
             QDate(2024, 3, 2),
             QStringLiteral("全部"),
             QStringLiteral("全部"),
             {QStringLiteral("2"), QStringLiteral("1")}},
            {QDate(2024, 3, 1),
             QDate(2024, 3, 4),
             QStringLiteral("0001"),
             QStringLiteral("删除"),
             {QStringLiteral("2"), QStringLiteral("0")}},
            {QDate(2024, 3, 1), QDate(2024, 3, 4), QStringLiteral("0002"), QStringLiteral("删除"), {}},
        };
        for (const Case& c : cases) {
            from->setDate(c.from);
            to->setDate(c.to);
            operators->setCurrentIndex(operators->findText(c.who));
            actions->setCurrentIndex(actions->findText(c.what));
            // The filters are set first and the button is clicked afterwards, so the grid is read
            // only once the query has run with all four values.
            sdtest::click(sdtest::find<QPushButton>(window, QStringLiteral("BitBtn1")));
            QCOMPARE(keys(), c.expected);
        }
        // The last case found no rows, and even that must not raise a message.
        QVERIFY(sdtest::messages().isEmpty());
        // Export writes what the grid shows.
        const QString target = fx.file(QStringLiteral("日志"));
        // The answer to the file dialog is queued before the export asks for it. The name has no
        // extension; the export adds .txt, as the path opened below shows.
        Dialogs::pushFileName(target, 1);
        // Only the action is reset. The dates and operator 0002 remain from the last case, which
        // leaves a single row, the one from 2024-03-02 10:00:00.
        actions->setCurrentIndex(actions->findText(QStringLiteral("全部")));
        sdtest::click(sdtest::find<QPushButton>(window, QStringLiteral("BitBtn1")));
        // The sales table by the shop's name, in rows written before the log used it too.
        QVERIFY(grid->query()->recordCount() > 0);
        QCOMPARE(grid->cellText(0, 3), QStringLiteral("销售记录"));
        sdtest::click(sdtest::find<QPushButton>(window, QStringLiteral("BitBtn3")));
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("导出数据成功！")});
        QFile file(target + QStringLiteral(".txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // The row of 2024-03-04 is in the log table but filtered out of the grid, so its absence
        // shows that the export follows the grid and not the table.
        QVERIFY(text.contains("2024-03-02 10:00:00") && !text.contains("2024-03-04"));
        // The file must carry the name the grid displays, 销售记录, and not the stored table name.
        QVERIFY(!text.contains("dinggou"));
    }

    void theCommandIsClosedWithoutTheOperatorsRight() {
        sdtest::ProgramFolderFixture fx;
        TMAIN main;
        Permissions all;
        // Every right except Operators is granted, so the disabled command can only be due to that
        // one.
        for (Permission p : kAllPermissions)
            all.set(p, p != Permission::Operators);
        main.applyLogin(QStringLiteral("0002"), all);
        QVERIFY(!main.NLog->isEnabled());
        // Triggering a disabled QAction does nothing, so no log window may exist afterwards.
        main.NLog->trigger();
        QVERIFY(!main.findChild<Tcaozuorizhi*>());
    }
};

SD_TEST_MAIN(TestAuditLogWindow)
#include "test_auditlogwindow.moc"
