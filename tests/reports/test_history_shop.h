/*
 * Puts a fixed set of rows into the database through the fixture's exec and reads grids back as
 * the texts they show, so that tests compare strings with strings. fill writes customers, sales,
 * repairs, account entries and payments; the tests call it before they build a window. pickDate
 * operates a date picker, while column and footers collect what a grid displays. The expected
 * counts and sums in the tests are worked out from these rows, so a changed amount, date, state or
 * invoice flag changes them too.
 */
#pragma once

// A small shop shared by the query window tests: two customers sharing a phone, one renamed
// since his first sale, one deleted with records left, over the days 2024-03-04 to 03-06 and a
// neighbour day on each side, with one record whose address is null.

#include "core/data/Money.h"
#include "gui/ui/DBGrid.h"
#include "support/TestSupport.h"

#include <QDate>
#include <QDateEdit>
#include <QTableView>

namespace shop {

// The first and last of these days bound the period the payment test asks for. fill writes its
// dates as literal texts, so moving a day here does not move the rows.
inline const QDate kDay1(2024, 3, 4);
inline const QDate kDay2(2024, 3, 5);
inline const QDate kDay3(2024, 3, 6);
// Contains 123, the text with which the contains search by phone finds both customers.
inline const QString kSharedPhone = QStringLiteral("5551234");

// Turns an amount such as "3500.50" into the value stored in a money column. The parse result is
// dereferenced at once, so the text must be a valid amount.
inline QVariant yuan(const char* amount) {
    return sd::Money::parse(QString::fromLatin1(amount))->toVariant();
}

inline void fill(sdtest::ProgramFolderFixture& fx) {
    const QString customer = QStringLiteral(
        "insert into 客户信息 (客户编号,客户名称,身份证号,电话,手机,地址,出生年,备注,起用日期) values "
        "(?,?,?,?,?,?,?,?,?)");
    // The number stays 1 under the new name. The rows of 2024-03-04 for this customer carry the
    // old name 张三, the later ones 张三丰, which separates searches by number from searches by name.
    fx.exec(customer, {1, QStringLiteral("张三丰"), QStringLiteral("张工"), kSharedPhone,
                       QStringLiteral("13900000001"), QStringLiteral("城关镇东街1号"),
                       QStringLiteral("91000001"), QString(), QStringLiteral("2024-01-01")});
    fx.exec(customer, {2, QStringLiteral("李四"), QString(), kSharedPhone, QStringLiteral("13900000002"),
                       QStringLiteral("城关镇西街2号"), QString(), QString(), QStringLiteral("2024-01-02")});
    // 王五 (3) was deleted; his records stay.

    const QString sale =
        QStringLiteral("insert into dinggou (id,日期,客户编号,客户名称,身份证号,电话,手机,地址,出生年,"
                       "订购型号,主机序列号,价格,利润,发票,发票号码,客服人员,经手人,备注) "
                       "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // The address is a QVariant and not a string so that a sale can be stored with a null one.
    auto addSale = [&](int id, const QString& date, int number, const QString& name, const QString& phone,
                       const QVariant& address, const char* price, const char* profit, int invoice) {
        // The values are bound by position, so their order must follow the column list above.
        // Model, serial and invoice number come from the id: sale 1 gets 型号1, SN-S1 and FP1, while
        // sale 2 with invoice 0 gets an empty invoice number.
        fx.exec(sale, {id, date, number, name, QString(), phone, QString(), address, QString(),
                       QStringLiteral("型号%1").arg(id), QStringLiteral("SN-S%1").arg(id), yuan(price),
                       yuan(profit), invoice, invoice ? QStringLiteral("FP%1").arg(id) : QString(),
                       QStringLiteral("小王"), QStringLiteral("0001"), QString()});
    };
    const QString east = QStringLiteral("城关镇东街1号"), west = QStringLiteral("城关镇西街2号");
    addSale(1, QStringLiteral("2024-03-04"), 1, QStringLiteral("张三"), kSharedPhone, east, "3500.50",
            "300.25", 1);
    addSale(2, QStringLiteral("2024-03-05"), 1, QStringLiteral("张三丰"), kSharedPhone, east, "1999.99",
            "100", 0);
    addSale(3, QStringLiteral("2024-03-05"), 2, QStringLiteral("李四"), kSharedPhone, west, "4200", "450.5",
            1);
    // The other phone keeps 王五 out of the search by the shared one.
    addSale(4, QStringLiteral("2024-03-06"), 3, QStringLiteral("王五"), QStringLiteral("5559999"),
            QStringLiteral("河口乡"), "800", "50", 0);
    // An empty QVariant is bound as null: this is a sale without an address.
    addSale(5, QStringLiteral("2024-03-05"), 2, QStringLiteral("李四"), kSharedPhone, QVariant(), "10", "1",
            1);
    addSale(6, QStringLiteral("2024-03-07"), 1, QStringLiteral("张三丰"), kSharedPhone, east, "123.45", "20",
            1);
    // The day before kDay1; sale 6 lies on the day after kDay3.
    addSale(7, QStringLiteral("2024-03-03"), 2, QStringLiteral("李四"), kSharedPhone, west, "66", "6", 1);

    const QString repair =
        QStringLiteral("insert into 维修记录 (id,日期,客户编号,客户名称,身份证号,电话,手机,地址,出生年,"
                       "维修项目,主机序列号,维修费,利润,发票,发票号码,经手人,备注) "
                       "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // Works like addSale, with serials from SN-R1 on. The invoice number stays empty even where
    // the invoice flag is 1.
    auto addRepair = [&](int id, const QString& date, int number, const QString& name, const QString& phone,
                         const QVariant& address, const QString& item, const char* fee, const char* profit,
                         int invoice) {
        fx.exec(repair, {id, date, number, name, QString(), phone, QString(), address, QString(), item,
                         QStringLiteral("SN-R%1").arg(id), yuan(fee), yuan(profit), invoice, QString(),
                         QStringLiteral("0001"), QString()});
    };
    addRepair(1, QStringLiteral("2024-03-04"), 1, QStringLiteral("张三"), kSharedPhone, east,
              QStringLiteral("主机"), "150", "100", 0);
    addRepair(2, QStringLiteral("2024-03-06"), 2, QStringLiteral("李四"), kSharedPhone, west,
              QStringLiteral("键盘"), "35.50", "20", 1);
    addRepair(3, QStringLiteral("2024-03-05"), 3, QStringLiteral("王五"), QStringLiteral("5559999"),
              QStringLiteral("河口乡"), QStringLiteral("系统"), "80", "60", 0);

    const QString entry =
        QStringLiteral("insert into 帐款明细 (id,日期,客户编号,客户名称,电话,手机,地址,主机序列号,"
                       "应付金额,付款情况,发票,发票号码,经手人,备注) "
                       "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const QString paid = QStringLiteral("已付款"), unpaid = QStringLiteral("未付款");
    // Entry ids are texts made of 订购 or 维修 and the number of the sale or repair whose amount they
    // repeat: 订购1 has the 3500.50 of sale 1, 维修2 the 35.50 of repair 2.
    auto addEntry = [&](const QString& id, const QString& date, int number, const QString& name,
                        const QString& phone, const QVariant& address, const char* amount,
                        const QString& state, int invoice) {
        // The serial is built from the entry id, giving SN-订购1 and not the SN-S1 of the sale. The
        // tests use it to tell which entry a row shows.
        fx.exec(entry,
                {id, date, number, name, phone, QString(), address, QString(QStringLiteral("SN-") + id),
                 yuan(amount), state, invoice, QString(), QStringLiteral("0001"), QString()});
    };
    addEntry(QStringLiteral("订购1"), QStringLiteral("2024-03-04"), 1, QStringLiteral("张三"), kSharedPhone,
             east, "3500.50", paid, 1);
    addEntry(QStringLiteral("订购2"), QStringLiteral("2024-03-05"), 1, QStringLiteral("张三丰"), kSharedPhone,
             east, "1999.99", unpaid, 0);
    addEntry(QStringLiteral("订购3"), QStringLiteral("2024-03-05"), 2, QStringLiteral("李四"), kSharedPhone,
             west, "4200", paid, 1);
    addEntry(QStringLiteral("订购4"), QStringLiteral("2024-03-06"), 3, QStringLiteral("王五"),
             QStringLiteral("5559999"), QStringLiteral("河口乡"), "800", unpaid, 0);
    // Invoiced but unpaid, while 维修3 is paid without an invoice: the two flags are independent and
    // cannot stand in for each other.
    addEntry(QStringLiteral("订购5"), QStringLiteral("2024-03-05"), 2, QStringLiteral("李四"), kSharedPhone,
             QVariant(), "10", unpaid, 1);
    addEntry(QStringLiteral("订购6"), QStringLiteral("2024-03-07"), 1, QStringLiteral("张三丰"), kSharedPhone,
             east, "123.45", paid, 1);
    addEntry(QStringLiteral("订购7"), QStringLiteral("2024-03-03"), 2, QStringLiteral("李四"), kSharedPhone,
             west, "66", paid, 1);
    addEntry(QStringLiteral("维修1"), QStringLiteral("2024-03-04"), 1, QStringLiteral("张三"), kSharedPhone,
             east, "150", unpaid, 0);
    addEntry(QStringLiteral("维修2"), QStringLiteral("2024-03-06"), 2, QStringLiteral("李四"), kSharedPhone,
             west, "35.50", paid, 1);
    addEntry(QStringLiteral("维修3"), QStringLiteral("2024-03-05"), 3, QStringLiteral("王五"),
             QStringLiteral("5559999"), QStringLiteral("河口乡"), "80", paid, 0);

    const QString payment =
        QStringLiteral("insert into 收款记录 (日期,客户编号,客户名称,电话,手机,地址,主机序列号,金额,经手人) "
                       "values (?,?,?,?,?,?,?,?,?)");
    // Here the serial is passed in and is that of the sale or repair paid for. The five payments
    // add up to 7939.45; the paid entry 订购7 has no payment row.
    auto addPayment = [&](const QString& date, int number, const QString& name, const QString& phone,
                          const QString& address, const QString& serial, const char* amount) {
        fx.exec(payment, {date, number, name, phone, QString(), address, serial, yuan(amount),
                          QStringLiteral("0001")});
    };
    // Inserted out of date order, so that "by date" is the window's doing.
    addPayment(QStringLiteral("2024-03-06"), 2, QStringLiteral("李四"), kSharedPhone, west,
               QStringLiteral("SN-R2"), "35.50");
    addPayment(QStringLiteral("2024-03-04"), 1, QStringLiteral("张三"), kSharedPhone, east,
               QStringLiteral("SN-S1"), "3500.50");
    addPayment(QStringLiteral("2024-03-05"), 3, QStringLiteral("王五"), QStringLiteral("5559999"),
               QStringLiteral("河口乡"), QStringLiteral("SN-R3"), "80");
    addPayment(QStringLiteral("2024-03-05"), 2, QStringLiteral("李四"), kSharedPhone, west,
               QStringLiteral("SN-S3"), "4200");
    // Falls after kDay3, so the period total is 7939.45 - 123.45 = 7816.00.
    addPayment(QStringLiteral("2024-03-07"), 1, QStringLiteral("张三丰"), kSharedPhone, east,
               QStringLiteral("SN-S6"), "123.45");
}

// Types a day into a date picker, year first.
inline void pickDate(QDateEdit* picker, const QDate& day) {
    picker->setFocus();
    // Typing starts in the selected section and moves on as each one is full. The eight digits of
    // yyyyMMdd therefore need a picker that shows year, month and day in this order.
    picker->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(picker, day.toString(QStringLiteral("yyyyMMdd")));
    // A failed QCOMPARE records the failure and returns from this helper, not from the test that
    // called it.
    QCOMPARE(picker->date(), day);
}

// The shown texts of one column of a grid, row by row.
inline QStringList column(sd::DBGrid* grid, const QString& field) {
    const auto& columns = grid->columns();
    for (int c = 0; c < columns.size(); ++c) {
        if (columns[c].field != field)
            continue;
        QStringList texts;
        // A view without a model counts as having no rows, so a grid that was not loaded yet gives
        // an empty list.
        const int rows = grid->view()->model() ? grid->view()->model()->rowCount() : 0;
        for (int r = 0; r < rows; ++r)
            texts << grid->cellText(r, c);
        return texts;
    }
    // An unknown field returns the same empty list as a grid without rows; the warning tells the
    // two apart.
    qWarning("no column %s", qPrintable(field));
    return {};
}

// The footer row of a grid, one text per column.
inline QStringList footers(sd::DBGrid* grid) {
    // Columns without a footer add an empty text, so an expected list needs exactly as many
    // entries as the grid has columns.
    QStringList texts;
    for (int c = 0; c < grid->columns().size(); ++c)
        texts << grid->footerText(c);
    return texts;
}

} // namespace shop
