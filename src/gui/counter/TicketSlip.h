#pragma once

#include "core/counter/Tickets.h"

#include <QString>

class QPrinter;

namespace sd {

// The paper of the intake slip, chosen in the shop's print settings.
enum class SlipPaper { A4, Receipt };
inline const QString kSlipPaperKey = QStringLiteral("接修单纸张");
inline const QString kSlipPaperA4 = QStringLiteral("A4");
inline const QString kSlipPaperReceipt = QStringLiteral("小票");
SlipPaper slipPaperSetting();

// What heads every slip: the shop's name and slogan from the settings file.
struct ShopHeading {
    QString name;
    QString slogan;
};
ShopHeading shopHeading();

// The intake slip: shop, ticket number and date, customer, machine, serial, fault, accessories,
// promised date, estimated fee, a line for the customer's signature and the number as a QR code.
// On A4 the shop's and the customer's copy one above the other; on receipt paper one copy.
// Sets the printer's page for `paper`. False when nothing could be painted.
bool printTicketSlip(QPrinter* printer, const Ticket& ticket, const ShopHeading& shop, SlipPaper paper);
// The page the slip takes for `paper`.
void setSlipPage(QPrinter* printer, SlipPaper paper);

// The label stuck on the machine: the QR code and the ticket number, on a small page of its own.
bool printTicketLabel(QPrinter* printer, const Ticket& ticket);
void setLabelPage(QPrinter* printer);

// The text the QR code holds, which a scanner at the counter types back into 在修机器.
QString ticketCodeText(const Ticket& ticket);

} // namespace sd
