/*
 * Turns a stored sale or repair into a printable slip and opens its preview. previewReceipt loads
 * the record, combines it with the shop heading from the settings file through receiptSlip, and
 * hands the result to previewCounterSlip. receiptSlip itself reads neither database nor settings;
 * its result depends on its two arguments alone.
 */
#include "gui/print/ReceiptSlip.h"

#include "common/IniFile.h"
#include "core/data/DM1.h"
#include "core/transactions/ArrearsStore.h"
#include "core/transactions/EntryStore.h"
#include "gui/print/SlipPrinting.h"
#include "gui/ui/Dialogs.h"

namespace sd {

namespace {

QString yuan(Money amount) {
    return arrearsAmountText(amount) + QStringLiteral(" 元");
}

} // namespace

Slip receiptSlip(const Receipt& r, const ShopHeading& shop) {
    const bool sale = r.kind == RecordKind::Sale;
    Slip slip;
    slip.shopName = shop.name;
    slip.slogan = shop.slogan;
    slip.title = sale ? QStringLiteral("销售单") : QStringLiteral("维修单");
    // By default a row is printed even with an empty value, so its label still shows. Rows passed
    // false disappear when they have nothing to say.
    auto row = [&slip](const QString& label, const QString& value, bool always = true) {
        if (always || !value.isEmpty())
            slip.rows.append({label, value});
    };
    row(QStringLiteral("单号"), r.entryId);
    row(QStringLiteral("日期"), r.date);
    row(QStringLiteral("客户编号"), r.customerNumber);
    row(QStringLiteral("客户名称"), r.customerName);
    row(QStringLiteral("电话"), r.phone, false);
    row(QStringLiteral("手机"), r.mobile, false);
    row(QStringLiteral("地址"), r.address, false);
    if (sale)
        row(QStringLiteral("订购型号"), r.model);
    else
        row(QStringLiteral("维修项目"), r.repairItems.join(QStringLiteral("、")));
    row(QStringLiteral("主机序列号"), r.serial);
    row(QStringLiteral("发票号码"), r.invoiceNumber, false);
    // Number 03 with a name prints as the number, a blank and the name; without a name the number
    // stands alone, with no trailing blank.
    row(QStringLiteral("经手人"),
        r.operatorName.isEmpty() ? r.operatorNumber : r.operatorNumber + QLatin1Char(' ') + r.operatorName);

    slip.amounts.append({sale ? QStringLiteral("价格") : QStringLiteral("维修费"), yuan(r.amount)});
    // Without its account entry the record says nothing of payment, and neither does the slip.
    if (r.paymentState) {
        slip.amounts.append({QStringLiteral("付款情况"), *r.paymentState});
        // The amount owed is added for the unpaid state alone; another state prints just its own
        // text.
        if (*r.paymentState == kUnpaid)
            slip.amounts.append({QStringLiteral("欠款"), yuan(r.amountDue)});
    }
    slip.signatures = {QStringLiteral("客户签字")};
    slip.footer = shop.footer;
    return slip;
}

PrintPreviewWindow* previewReceipt(QWidget* parent, RecordKind kind, qint64 number) {
    Receipt receipt;
    QString error;
    // Failed and missing records both end in a message and a null return, so callers must check
    // the pointer before using the window.
    switch (loadReceipt(DM1->ADOConnection1, kind, number, &receipt, &error)) {
    case ReceiptLoad::Failed:
        Dialogs::standardError(parent, error);
        return nullptr;
    case ReceiptLoad::Missing:
        Dialogs::error(parent, QStringLiteral("该记录已不存在，无法打印单据！"));
        return nullptr;
    case ReceiptLoad::Loaded:
        break;
    }
    return previewCounterSlip(receiptSlip(receipt, readShopHeading(settingsFile())), parent);
}

} // namespace sd
