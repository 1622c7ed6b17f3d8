#include "gui/counter/TicketSlip.h"

#include "common/IniFile.h"
#include "gui/counter/QrCode.h"
#include "gui/reports/PrintLayout.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace sd {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
// A receipt printer's roll: 80 mm wide; long enough for the slip.
const QSizeF kReceiptPaperMm(80, 140);
const QSizeF kLabelPaperMm(50, 30);

// Millimetres on the device of the painter.
class Mm {
public:
    explicit Mm(const QPrinter* printer) : m_perMm(printer->resolution() / 25.4) {}
    qreal operator()(qreal mm) const { return mm * m_perMm; }

private:
    qreal m_perMm;
};

QFont slipFont(qreal pixels, bool bold = false) {
    QFont f(PrintLayout::availableFamily(QStringLiteral("宋体")));
    f.setPixelSize(qMax(1, qRound(pixels)));
    f.setBold(bold);
    return f;
}

QString money(const std::optional<Money>& m) {
    return m ? m->toString() + QStringLiteral("元") : QString();
}

// One copy of the slip in `area`; `copy` names it ("本店联", "客户联"), empty for a single copy.
void paintCopy(QPainter& p, const QRectF& area, const Mm& mm, const Ticket& t, const ShopHeading& shop,
               const QString& copy, const QrMatrix* qr, bool narrow) {
    const qreal pad = mm(narrow ? 2 : 6);
    QRectF r = area.adjusted(pad, pad, -pad, -pad);
    const qreal body = mm(narrow ? 3.2 : 3.8);
    const qreal qrSide = mm(narrow ? 30 : 32);
    qreal y = r.top();

    p.setFont(slipFont(body * 1.6, true));
    const QFontMetricsF titleMetrics(p.font());
    p.drawText(QRectF(r.left(), y, r.width(), titleMetrics.height()), Qt::AlignHCenter | Qt::AlignTop,
               shop.name);
    y += titleMetrics.height();
    if (!shop.slogan.isEmpty()) {
        p.setFont(slipFont(body * 0.9));
        const QFontMetricsF m(p.font());
        p.drawText(QRectF(r.left(), y, r.width(), m.height()), Qt::AlignHCenter | Qt::AlignTop, shop.slogan);
        y += m.height();
    }
    p.setFont(slipFont(body * 1.2, true));
    const QString title =
        copy.isEmpty() ? QStringLiteral("接修单") : QStringLiteral("接修单（%1）").arg(copy);
    const QFontMetricsF heading(p.font());
    p.drawText(QRectF(r.left(), y, r.width(), heading.height()), Qt::AlignHCenter | Qt::AlignTop, title);
    y += heading.height() + mm(1);

    // The QR code stands at the right of the fields on A4 and under them on a receipt.
    const qreal fieldsWidth = narrow ? r.width() : r.width() - qrSide - mm(4);
    const qreal fieldsTop = y;
    p.setFont(slipFont(body));
    const QFontMetricsF m(p.font());
    const QList<QPair<QString, QString>> fields = {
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
        {QStringLiteral("预计费用"), money(t.estimate)},
    };
    for (const auto& [label, value] : fields) {
        const QString line = label + QStringLiteral("：") + value;
        const QRectF box = m.boundingRect(QRectF(r.left(), y, fieldsWidth, 1e6), Qt::TextWordWrap, line);
        p.drawText(QRectF(r.left(), y, fieldsWidth, box.height()), Qt::TextWordWrap, line);
        y += box.height() + mm(0.6);
    }
    if (narrow) {
        y += mm(1);
        if (qr)
            paintQr(p, QRectF(r.center().x() - qrSide / 2, y, qrSide, qrSide), *qr);
        y += qrSide + mm(1);
    } else if (qr) {
        paintQr(p, QRectF(r.right() - qrSide, fieldsTop, qrSide, qrSide), *qr);
        y = qMax(y, fieldsTop + qrSide);
    }
    y += mm(narrow ? 4 : 6);
    p.drawText(QRectF(r.left(), y, r.width(), m.height()), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("客户签名：") + QString(narrow ? 12 : 20, QLatin1Char('_')) +
                   QStringLiteral("  经手人：") + t.handler);
}

} // namespace

SlipPaper slipPaperSetting() {
    return settingsFile().readString(kProgramSection, kSlipPaperKey, kSlipPaperA4) == kSlipPaperReceipt
               ? SlipPaper::Receipt
               : SlipPaper::A4;
}

ShopHeading shopHeading() {
    const IniFile ini = settingsFile();
    return {ini.readString(kProgramSection, QStringLiteral("店铺名称"), QString()),
            ini.readString(kProgramSection, QStringLiteral("广告语"), QString())};
}

QString ticketCodeText(const Ticket& ticket) {
    return QString::number(ticket.number);
}

void setSlipPage(QPrinter* printer, SlipPaper paper) {
    printer->setFullPage(false);
    if (paper == SlipPaper::A4)
        printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                           QMarginsF(8, 8, 8, 8), QPageLayout::Millimeter));
    else
        printer->setPageLayout(
            QPageLayout(QPageSize(kReceiptPaperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter));
}

void setLabelPage(QPrinter* printer) {
    printer->setFullPage(false);
    printer->setPageLayout(
        QPageLayout(QPageSize(kLabelPaperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                    QPageLayout::Portrait, QMarginsF(1, 1, 1, 1), QPageLayout::Millimeter));
}

bool printTicketSlip(QPrinter* printer, const Ticket& ticket, const ShopHeading& shop, SlipPaper paper) {
    const std::optional<QrMatrix> qr = qrMatrix(ticketCodeText(ticket));
    QPainter p;
    if (!p.begin(printer))
        return false;
    const Mm mm(printer);
    const QRectF page(QPointF(0, 0), printer->pageLayout().paintRectPixels(printer->resolution()).size());
    if (paper == SlipPaper::Receipt) {
        paintCopy(p, page, mm, ticket, shop, QString(), qr ? &*qr : nullptr, true);
    } else {
        const qreal half = page.height() / 2;
        paintCopy(p, QRectF(page.left(), page.top(), page.width(), half), mm, ticket, shop,
                  QStringLiteral("本店联"), qr ? &*qr : nullptr, false);
        // Where the two copies are cut apart.
        QPen cut(Qt::black);
        cut.setStyle(Qt::DashLine);
        cut.setWidthF(mm(0.2));
        p.setPen(cut);
        p.drawLine(QPointF(page.left(), half), QPointF(page.right(), half));
        p.setPen(Qt::black);
        paintCopy(p, QRectF(page.left(), half, page.width(), half), mm, ticket, shop,
                  QStringLiteral("客户联"), qr ? &*qr : nullptr, false);
    }
    return p.end();
}

bool printTicketLabel(QPrinter* printer, const Ticket& ticket) {
    const std::optional<QrMatrix> qr = qrMatrix(ticketCodeText(ticket));
    QPainter p;
    if (!p.begin(printer))
        return false;
    const Mm mm(printer);
    const QRectF page(QPointF(0, 0), printer->pageLayout().paintRectPixels(printer->resolution()).size());
    const qreal side = page.height();
    if (qr)
        paintQr(p, QRectF(page.left(), page.top(), side, side), *qr);
    const QRectF text(page.left() + side + mm(1), page.top(), page.width() - side - mm(1), page.height());
    p.setFont(slipFont(mm(3)));
    p.drawText(text.adjusted(0, 0, 0, -text.height() / 2), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("接修单号"));
    p.setFont(slipFont(mm(6), true));
    p.drawText(text.adjusted(0, text.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
               QString::number(ticket.number));
    return p.end();
}

} // namespace sd
