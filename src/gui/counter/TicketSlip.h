#pragma once

#include "core/counter/ShopHeading.h"
#include "core/counter/SlipPaper.h"
#include "core/counter/Tickets.h"
#include "gui/print/Slip.h"

#include <QString>

class QPrinter;

namespace sd {

// The intake slip: shop, ticket number and date, customer, machine, serial, fault, accessories,
// promised date, estimated fee, who took it in, a line for the customer's signature, and the number
// as a QR code.
Slip ticketSlip(const Ticket& ticket, const ShopHeading& shop);

// The label stuck on the machine: the QR code and the ticket number, on a small page of its own.
Slip ticketLabel(const Ticket& ticket);
void setLabelPage(QPrinter* printer);

// The text the QR code holds, which a scanner at the counter types back into 在修机器.
QString ticketCodeText(const Ticket& ticket);

} // namespace sd
