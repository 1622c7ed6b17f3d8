/*
 * Translates a stored ticket into the Slip structure that the printing code takes, once as a full
 * intake slip and once as a small label. Both carry a QR code made from the same text, so scanning
 * either gives the same ticket number. Nothing is printed here; setLabelPage only prepares the
 * printer's page for the label.
 */
#include "gui/counter/TicketSlip.h"

#include "gui/counter/QrCode.h"
#include "gui/print/SlipPrinting.h"

#include <QPageSize>

namespace sd {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QSizeF kLabelPaperMm(50, 30);

} // namespace

// Bare decimal digits without prefix or padding: ticket 1042 gives "1042".
QString ticketCodeText(const Ticket& ticket) {
    return QString::number(ticket.number);
}

// A missing estimate gives an empty value, not a lone 元, and an invalid promised date is left
// blank too.
Slip ticketSlip(const Ticket& t, const ShopHeading& shop) {
    Slip slip;
    slip.shopName = shop.name;
    slip.slogan = shop.slogan;
    slip.title = QStringLiteral("接修单");
    slip.code = qrImage(ticketCodeText(t));
    slip.alignedValues = false;
    // Every field stands, empty ones too: the clerk may fill them in by hand.
    slip.rows = {
        {QStringLiteral("接修单号"), QString::number(t.number)},
        {QStringLiteral("接修日期"), t.date.toString(kDateFormat)},
        {QStringLiteral("客户"), t.customerName},
        {QStringLiteral("电话"), t.phone},
        {QStringLiteral("地址"), t.address},
        {QStringLiteral("机器型号"), t.model},
        {QStringLiteral("主机序列号"), t.serial},
        {QStringLiteral("故障"), t.fault},
        {QStringLiteral("随机附件"), t.accessories},
        {QStringLiteral("约定取机日期"), t.promised.isValid() ? t.promised.toString(kDateFormat) : QString()},
        {QStringLiteral("预计费用"), t.estimate ? t.estimate->toString() + QStringLiteral("元") : QString()},
        {QStringLiteral("经手人"), t.handler},
    };
    slip.signatures = {QStringLiteral("客户签名")};
    return slip;
}

Slip ticketLabel(const Ticket& ticket) {
    Slip label;
    // The slogan field is borrowed for the caption and the title for the number; shop name and
    // rows keep their defaults.
    label.slogan = QStringLiteral("接修单号");
    label.title = QString::number(ticket.number);
    label.code = qrImage(ticketCodeText(ticket));
    // The label is little more than its code.
    label.codeWidthShare = 0.5;
    return label;
}

void setLabelPage(QPrinter* printer) {
    // ExactMatch keeps the custom size from being swapped for a standard page of nearly the same
    // dimensions.
    setSlipPage(printer, QPageSize(kLabelPaperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
}

} // namespace sd
