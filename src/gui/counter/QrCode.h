#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

class QPainter;

namespace sd {

// A QR code's modules as libqrencode makes them for a text, row by row.
struct QrMatrix {
    int size = 0;
    std::vector<bool> dark; // size * size
    bool at(int x, int y) const { return dark[static_cast<size_t>(y) * size + x]; }
};

// The QR code of `text` (8-bit mode, medium error correction); nothing when libqrencode fails.
std::optional<QrMatrix> qrMatrix(const QString& text);

// Draws `qr` in black on white into the largest square of `area`, with the four-module quiet zone
// a scanner needs inside it.
void paintQr(QPainter& painter, const QRectF& area, const QrMatrix& qr);

// The QR code of `text` as a picture, one pixel a module, its quiet zone included; a null image
// when libqrencode fails.
QImage qrImage(const QString& text);

} // namespace sd
