/*
 * Turns a text into a QR code with libqrencode and draws it. qrMatrix copies the library's result
 * into a plain module grid, paintQr scales that grid into any rectangle, and qrImage joins the two
 * at one pixel a module.
 */
#include "gui/counter/QrCode.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace sd {

namespace {
// Counted on both sides: a 21-module code takes 29 modules across.
constexpr int kQuietModules = 4;
}

std::optional<QrMatrix> qrMatrix(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library choose the symbol size, and the last argument keeps upper and
    // lower case apart. The deleter frees the code on both return paths.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code)
        return std::nullopt;
    QrMatrix m;
    m.size = code->width;
    m.dark.resize(static_cast<size_t>(m.size) * m.size);
    // Only the lowest bit of each byte says dark or light; the others describe the module's role.
    for (size_t i = 0; i < m.dark.size(); ++i)
        m.dark[i] = code->data[i] & 1;
    return m;
}

void paintQr(QPainter& painter, const QRectF& area, const QrMatrix& qr) {
    const qreal side = qMin(area.width(), area.height());
    // With a 58x80 area and 21 modules, side is 58 and a module 2 units; the code starts 8 units
    // in and is centred vertically.
    const qreal module = side / (qr.size + 2 * kQuietModules);
    const QPointF origin(area.center().x() - side / 2 + kQuietModules * module,
                         area.center().y() - side / 2 + kQuietModules * module);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRectF(area.center().x() - side / 2, area.center().y() - side / 2, side, side),
                     Qt::white);
    for (int y = 0; y < qr.size; ++y) {
        for (int x = 0; x < qr.size; ++x) {
            if (qr.at(x, y))
                // A hair wider than a module, so that neighbours leave no white seam between them.
                painter.fillRect(
                    QRectF(origin.x() + x * module, origin.y() + y * module, module * 1.02, module * 1.02),
                    Qt::black);
        }
    }
    painter.restore();
}

QImage qrImage(const QString& text) {
    const std::optional<QrMatrix> qr = qrMatrix(text);
    if (!qr)
        return {};
    const int side = qr->size + 2 * kQuietModules;
    // A new QImage holds undefined pixels; paintQr's white fill covers this square completely.
    QImage image(side, side, QImage::Format_RGB32);
    QPainter p(&image);
    paintQr(p, QRectF(image.rect()), *qr);
    return image;
}

} // namespace sd
