// labels: backends
#include "core/transactions/ArrearsStore.h"
#include "gui/reports/Tyiri.h"
#include "support/TestMain.h"
#include "test_history_shop.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

using namespace sd;
using namespace Qt::StringLiterals;

namespace {

// Collects the unpaid entry `id` on `day`, as the arrears window does.
void collect(sdtest::ProgramFolderFixture& fx, const QString& id, const QDate& day) {
    std::vector<ArrearsEntry> all;
    QString error;
    QVERIFY2(findAllArrears(fx.db(), &all, &error), qPrintable(error));
    std::vector<ArrearsEntry> one;
    for (const ArrearsEntry& e : all) {
        if (e.id == id)
            one.push_back(e);
    }
    QCOMPARE(one.size(), size_t(1));
    QVERIFY2(collectArrears(fx.db(), one, u"0001"_s, day, &error), qPrintable(error));
}

void load(Tyiri& w, const QDate& day) {
    shop::pickDate(w.DateTimePicker1, day);
    sdtest::click(w.BitBtn1);
}

} // namespace

class TestDayTakings : public QObject {
    Q_OBJECT
private slots:
    void takingsCountEveryPaymentOfTheDayOldDebtsIncluded() {
        sdtest::ProgramFolderFixture fx;
        shop::fill(fx);
        // An old debt of 03-04 collected on 03-05 counts there; one collected on 03-06 does not.
        collect(fx, u"维修1"_s, shop::kDay2);
        collect(fx, u"订购4"_s, shop::kDay3);
        Tyiri w;
        w.show();
        QCOMPARE(w.LabelTakings->text(), QString());

        load(w, shop::kDay2);
        QVERIFY(sdtest::messages().isEmpty());
        // 80 + 4200 paid that day, 150 collected.
        QCOMPARE(w.LabelTakings->text(), u"当日收款 3 笔，共 4430.00 元（含补收欠款）"_s);

        // Another workstation collects meanwhile: shown with the window's next 查询, not before.
        collect(fx, u"订购2"_s, shop::kDay2);
        shop::pickDate(w.DateTimePicker1, shop::kDay3);
        QCOMPARE(w.LabelTakings->text(), u"当日收款 3 笔，共 4430.00 元（含补收欠款）"_s);
        load(w, shop::kDay2);
        QCOMPARE(w.LabelTakings->text(), u"当日收款 4 笔，共 6429.99 元（含补收欠款）"_s);

        load(w, shop::kDay3); // 35.50 paid, 800 collected
        QCOMPARE(w.LabelTakings->text(), u"当日收款 2 笔，共 835.50 元（含补收欠款）"_s);
        load(w, QDate(2024, 3, 10));
        QCOMPARE(w.LabelTakings->text(), u"当日收款 0 笔，共 0.00 元（含补收欠款）"_s);

        // A fresh showing starts without a day, like the grids.
        w.FormShow();
        QCOMPARE(w.LabelTakings->text(), QString());
    }

    void aFailedReadIsShownNotZero() {
        sdtest::ProgramFolderFixture fx;
        shop::fill(fx);
        Tyiri w;
        w.show();
        load(w, shop::kDay2);
        fx.exec(u"drop table 收款记录"_s);
        load(w, shop::kDay2);
        QCOMPARE(sdtest::messages().size(), 1);
        QCOMPARE(w.LabelTakings->text(), QString());
    }
};

SD_TEST_MAIN(TestDayTakings)
#include "test_daytakings.moc"
