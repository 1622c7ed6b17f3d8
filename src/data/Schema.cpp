#include "data/Schema.h"

#include "common/Database.h"

#include <QFile>

namespace sd {

QString schemaSql() {
    QString flags;
    for (int i = 1; i <= 17; ++i)
        flags += QStringLiteral(",\n  \"%1\" INTEGER NOT NULL DEFAULT 0").arg(i);
    return QStringLiteral(R"sql(
CREATE TABLE "操作员" (
  "操作员" TEXT,
  "姓名" TEXT,
  "密码" TEXT)sql") +
           flags + QStringLiteral(R"sql(
);
CREATE TABLE "客户信息" (
  "客户编号" INTEGER,
  "客户名称" TEXT,
  "身份证号" TEXT,
  "电话" TEXT,
  "手机" TEXT,
  "地址" TEXT,
  "出生年" TEXT,
  "备注" TEXT,
  "起用日期" TEXT
);
CREATE TABLE "维修项目" (
  "维修项目" TEXT
);
CREATE TABLE "乡镇" (
  "乡镇" TEXT,
  "村庄" TEXT
);
CREATE TABLE "dinggou" (
  "id" INTEGER,
  "日期" TEXT,
  "客户编号" INTEGER,
  "客户名称" TEXT,
  "身份证号" TEXT,
  "电话" TEXT,
  "手机" TEXT,
  "地址" TEXT,
  "出生年" TEXT,
  "订购型号" TEXT,
  "主机序列号" TEXT,
  "价格" INTEGER,
  "利润" INTEGER,
  "发票" INTEGER,
  "发票号码" TEXT,
  "客服人员" TEXT,
  "经手人" TEXT,
  "备注" TEXT
);
CREATE TABLE "维修记录" (
  "id" INTEGER,
  "日期" TEXT,
  "客户编号" INTEGER,
  "客户名称" TEXT,
  "身份证号" TEXT,
  "电话" TEXT,
  "手机" TEXT,
  "地址" TEXT,
  "出生年" TEXT,
  "维修项目" TEXT,
  "主机序列号" TEXT,
  "维修费" INTEGER,
  "利润" INTEGER,
  "发票" INTEGER,
  "发票号码" TEXT,
  "经手人" TEXT,
  "备注" TEXT
);
CREATE TABLE "帐款明细" (
  "id" TEXT,
  "日期" TEXT,
  "客户编号" INTEGER,
  "客户名称" TEXT,
  "电话" TEXT,
  "手机" TEXT,
  "地址" TEXT,
  "主机序列号" TEXT,
  "应付金额" INTEGER,
  "付款情况" TEXT,
  "发票" INTEGER,
  "发票号码" TEXT,
  "经手人" TEXT,
  "备注" TEXT
);
CREATE TABLE "收款记录" (
  "日期" TEXT,
  "客户编号" INTEGER,
  "客户名称" TEXT,
  "电话" TEXT,
  "手机" TEXT,
  "地址" TEXT,
  "主机序列号" TEXT,
  "金额" INTEGER,
  "经手人" TEXT
);
CREATE INDEX "ix_操作员_操作员" ON "操作员" ("操作员");
CREATE INDEX "ix_客户信息_客户编号" ON "客户信息" ("客户编号");
CREATE INDEX "ix_客户信息_客户名称" ON "客户信息" ("客户名称");
CREATE INDEX "ix_客户信息_电话" ON "客户信息" ("电话");
CREATE INDEX "ix_客户信息_手机" ON "客户信息" ("手机");
CREATE INDEX "ix_客户信息_地址" ON "客户信息" ("地址");
CREATE INDEX "ix_乡镇_乡镇" ON "乡镇" ("乡镇");
CREATE INDEX "ix_dinggou_id" ON "dinggou" ("id");
CREATE INDEX "ix_dinggou_日期" ON "dinggou" ("日期");
CREATE INDEX "ix_dinggou_客户编号" ON "dinggou" ("客户编号");
CREATE INDEX "ix_dinggou_客户名称" ON "dinggou" ("客户名称");
CREATE INDEX "ix_dinggou_电话" ON "dinggou" ("电话");
CREATE INDEX "ix_dinggou_手机" ON "dinggou" ("手机");
CREATE INDEX "ix_dinggou_地址" ON "dinggou" ("地址");
CREATE INDEX "ix_dinggou_金额" ON "dinggou" ("价格", "利润");
CREATE INDEX "ix_维修记录_id" ON "维修记录" ("id");
CREATE INDEX "ix_维修记录_日期" ON "维修记录" ("日期");
CREATE INDEX "ix_维修记录_客户编号" ON "维修记录" ("客户编号");
CREATE INDEX "ix_维修记录_客户名称" ON "维修记录" ("客户名称");
CREATE INDEX "ix_维修记录_电话" ON "维修记录" ("电话");
CREATE INDEX "ix_维修记录_手机" ON "维修记录" ("手机");
CREATE INDEX "ix_维修记录_地址" ON "维修记录" ("地址");
CREATE INDEX "ix_维修记录_金额" ON "维修记录" ("维修费", "利润");
CREATE INDEX "ix_帐款明细_id" ON "帐款明细" ("id");
CREATE INDEX "ix_帐款明细_日期" ON "帐款明细" ("日期");
CREATE INDEX "ix_帐款明细_客户编号" ON "帐款明细" ("客户编号");
CREATE INDEX "ix_帐款明细_客户名称" ON "帐款明细" ("客户名称");
CREATE INDEX "ix_帐款明细_电话" ON "帐款明细" ("电话");
CREATE INDEX "ix_帐款明细_手机" ON "帐款明细" ("手机");
CREATE INDEX "ix_帐款明细_地址" ON "帐款明细" ("地址");
CREATE INDEX "ix_帐款明细_付款情况" ON "帐款明细" ("付款情况", "日期", "应付金额");
CREATE INDEX "ix_帐款明细_欠款" ON "帐款明细" ("客户名称", "id", "客户编号", "地址", "电话", "手机", "主机序列号", "应付金额", "日期", "备注", "经手人", "付款情况") WHERE "付款情况"='未付款';
CREATE INDEX "ix_收款记录_日期" ON "收款记录" ("日期");
CREATE INDEX "ix_收款记录_客户编号" ON "收款记录" ("客户编号");
CREATE INDEX "ix_收款记录_客户名称" ON "收款记录" ("客户名称");
CREATE INDEX "ix_收款记录_电话" ON "收款记录" ("电话");
CREATE INDEX "ix_收款记录_手机" ON "收款记录" ("手机");
CREATE INDEX "ix_收款记录_地址" ON "收款记录" ("地址");
)sql");
}

QStringList tableNames() {
    return {QStringLiteral("操作员"),   QStringLiteral("客户信息"), QStringLiteral("维修项目"),
            QStringLiteral("乡镇"),     QStringLiteral("dinggou"),  QStringLiteral("维修记录"),
            QStringLiteral("帐款明细"), QStringLiteral("收款记录")};
}

bool isMoneyColumn(const QString& column) {
    static const QStringList money = {QStringLiteral("价格"), QStringLiteral("利润"),
                                      QStringLiteral("维修费"), QStringLiteral("应付金额"),
                                      QStringLiteral("金额")};
    return money.contains(column);
}

bool isBooleanColumn(const QString& column) {
    if (column == QStringLiteral("发票"))
        return true;
    bool ok = false;
    int n = column.toInt(&ok);
    return ok && n >= 1 && n <= 17;
}

bool createSchema(Database& db, QString* error) {
    return db.execScript(schemaSql(), error);
}

bool ensureIndexes(Database& db, QString* error) {
    for (const QString& statement : schemaSql().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString sql = statement.trimmed();
        if (!sql.startsWith(QStringLiteral("CREATE INDEX ")))
            continue;
        if (!db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + sql.mid(13), {}, error))
            return false;
    }
    return true;
}

bool insertInitialRows(Database& db, QString* error) {
    QString columns = QStringLiteral("\"操作员\",\"姓名\",\"密码\"");
    QString values = QStringLiteral("?,?,?");
    for (int i = 1; i <= 17; ++i) {
        columns += QStringLiteral(",\"%1\"").arg(i);
        values += QStringLiteral(",1");
    }
    if (!db.exec(QStringLiteral("INSERT INTO \"操作员\" (") + columns + QStringLiteral(") VALUES (") +
                     values + QStringLiteral(")"),
                 {QStringLiteral("0001"), QStringLiteral("系统管理员"), QString()}, error))
        return false;
    for (const QString& item : kDefaultRepairItems) {
        if (!db.exec(QStringLiteral("INSERT INTO \"维修项目\" (\"维修项目\") VALUES (?)"), {item}, error))
            return false;
    }
    return true;
}

bool hasShopTables(Database& db) {
    for (const QString& table : tableNames()) {
        if (!db.tableExists(table))
            return false;
    }
    return true;
}

bool createShopDatabase(const QString& path, const QString& key, QString* error) {
    QFile::remove(path);
    Database db;
    if (!db.open(path, key, error, true))
        return false;
    Transaction tx(db);
    if (!createSchema(db, error) || !insertInitialRows(db, error))
        return false;
    return tx.commit(error);
}

} // namespace sd
