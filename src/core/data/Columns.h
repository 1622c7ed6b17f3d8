#pragma once

#include <QString>
#include <QStringList>

// English handles for the shop's table and column names (their CREATE statements are in
// common/ShopSchema.cpp), for code that composes statements or reads a row by name.
namespace sd {

namespace table {
inline const QString operators = QStringLiteral("操作员");
inline const QString customers = QStringLiteral("客户信息");
inline const QString repairItems = QStringLiteral("维修项目");
inline const QString townships = QStringLiteral("乡镇");
inline const QString sales = QStringLiteral("dinggou");
inline const QString repairs = QStringLiteral("维修记录");
inline const QString accountEntries = QStringLiteral("帐款明细");
inline const QString payments = QStringLiteral("收款记录");
} // namespace table

namespace column {
// 操作员
inline const QString operatorNumber = QStringLiteral("操作员");
inline const QString operatorName = QStringLiteral("姓名");
inline const QString password = QStringLiteral("密码");
// The customer, in 客户信息 and repeated in every record, account entry and payment.
inline const QString customerNumber = QStringLiteral("客户编号");
inline const QString customerName = QStringLiteral("客户名称");
inline const QString contact = QStringLiteral("身份证号"); // labelled 联系人
inline const QString phone = QStringLiteral("电话");
inline const QString mobile = QStringLiteral("手机");
inline const QString address = QStringLiteral("地址");
inline const QString taxNumber = QStringLiteral("出生年"); // labelled 单位税号
inline const QString startDate = QStringLiteral("起用日期");
// Sales, repairs, account entries and payments.
inline const QString id = QStringLiteral("id");
inline const QString date = QStringLiteral("日期");
inline const QString remark = QStringLiteral("备注");
inline const QString serial = QStringLiteral("主机序列号");
inline const QString model = QStringLiteral("订购型号");
inline const QString price = QStringLiteral("价格");
inline const QString repairItems = QStringLiteral("维修项目");
inline const QString repairFee = QStringLiteral("维修费");
inline const QString profit = QStringLiteral("利润");
inline const QString invoiced = QStringLiteral("发票"); // 0/1
inline const QString invoiceNumber = QStringLiteral("发票号码");
inline const QString serviceStaff = QStringLiteral("客服人员");
inline const QString handler = QStringLiteral("经手人"); // the operator number
inline const QString amountDue = QStringLiteral("应付金额");
inline const QString paymentState = QStringLiteral("付款情况"); // 已付款 / 未付款
inline const QString amount = QStringLiteral("金额");
// 乡镇
inline const QString township = QStringLiteral("乡镇");
inline const QString village = QStringLiteral("村庄");
} // namespace column

// Where the sales and the repairs table differ.
struct RecordColumns {
    QString table;
    QString detail;      // 订购型号 / 维修项目
    QString amount;      // 价格 / 维修费, the account entry's 应付金额
    QString entryPrefix; // before the number in the account entry's id: 订购17, 维修5
};
inline const RecordColumns kSaleColumns{table::sales, column::model, column::price, QStringLiteral("订购")};
inline const RecordColumns kRepairColumns{table::repairs, column::repairItems, column::repairFee,
                                          QStringLiteral("维修")};

// "insert into t (a, b) values (?, ?)".
QString insertSql(const QString& table, const QStringList& columns);
// "a=?,b=?", for the set list of an update.
QString assignments(const QStringList& columns);

} // namespace sd
