#pragma once

#include "gui/ui/DBGrid.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>

// A sales grid over ADOQuery12 with an integer, a text with quotes, a multi-word text with a
// null, a money column, a yes/no column and a footer with a static text, a count and a sum.
namespace exporttest {

inline void addSale(sdtest::ProgramFolderFixture& fx, int customer, const QVariant& name,
                    const QVariant& phone, const QVariant& priceUnits, int invoice, const QVariant& remark) {
    fx.exec(QStringLiteral("insert into dinggou (id, 日期, 客户编号, 客户名称, 电话, 价格, 发票, 备注) "
                           "values (?, '2026-05-01', ?, ?, ?, ?, ?, ?)"),
            {customer, customer, name, phone, priceUnits, invoice, remark});
}

inline void addTwoSales(sdtest::ProgramFolderFixture& fx) {
    addSale(fx, 1, QStringLiteral("他说\"好\""), QStringLiteral("0571 8888 1234"), 123450000, 1, QVariant());
    addSale(fx, 2, QStringLiteral("张三"), QVariant(), 5000, 0, QStringLiteral("配 键盘 鼠标"));
}

inline QList<sd::GridColumn> saleColumns() {
    using F = sd::GridColumn::Footer;
    return {
        {QStringLiteral("客户编号"), QStringLiteral("客户编号"), 60, Qt::AlignCenter, F::None, {}},
        {QStringLiteral("客户名称"), QStringLiteral("客户名称"), 100, Qt::AlignLeft, F::Text,
         QStringLiteral("合计次数")},
        {QStringLiteral("电话"), QStringLiteral("电话"), 100, Qt::AlignLeft, F::Count, {}},
        {QStringLiteral("价格"), QStringLiteral("价格"), 80, Qt::AlignRight, F::Sum, {}},
        {QStringLiteral("发票"), QStringLiteral("发票"), 40, Qt::AlignCenter, F::None, {}},
        {QStringLiteral("备注"), QStringLiteral("备注"), 120, Qt::AlignLeft, F::None, {}},
    };
}

// The grid bound to ADOQuery12; `open` selects every sale in customer order.
inline std::unique_ptr<sd::DBGrid> makeSaleGrid(sdtest::ProgramFolderFixture& fx, bool open = true) {
    auto grid = std::make_unique<sd::DBGrid>();
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->setDataSource(fx.dm()->DataSource12);
    grid->setColumns(saleColumns());
    grid->resize(700, 300);
    if (open) {
        QString error;
        if (!fx.dm()->ADOQuery12->openTable({QStringLiteral("dinggou"), {}, {}, QStringLiteral("客户编号")},
                                            &error))
            qFatal("open failed: %s", qPrintable(error));
    }
    return grid;
}

// The sale columns with the sale's date last.
inline QList<sd::GridColumn> saleColumnsWithDate() {
    return saleColumns() << sd::GridColumn{QStringLiteral("日期"), QStringLiteral("日期"),       70,
                                           Qt::AlignLeft,          sd::GridColumn::Footer::None, {}};
}

// One member of a zip file (an XLSX), through unzip; empty when it is missing.
inline QByteArray unzipped(const QString& zip, const QString& member) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace exporttest
