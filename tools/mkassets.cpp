// Makes the delivered database (schema and the rows data initialisation leaves, encrypted with
// the default database password) and the default background picture.

#include "common/DatabasePassword.h"
#include "data/Schema.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

QImage makeBackground() {
    QImage image(1600, 1000, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0.0, QColor(12, 46, 96));
    sky.setColorAt(0.6, QColor(28, 92, 150));
    sky.setColorAt(1.0, QColor(70, 140, 190));
    p.fillRect(image.rect(), sky);
    // Soft circuit-board traces, a nod to the shop's trade.
    p.setPen(QPen(QColor(255, 255, 255, 28), 3));
    for (int i = 0; i < 24; ++i) {
        int y = 60 + i * 38;
        int x = (i * 137) % 900;
        QPainterPath trace;
        trace.moveTo(0, y);
        trace.lineTo(x + 200, y);
        trace.lineTo(x + 240, y + 40);
        trace.lineTo(image.width(), y + 40);
        p.drawPath(trace);
        p.setBrush(QColor(255, 255, 255, 40));
        p.drawEllipse(QPointF(x + 240, y + 40), 6, 6);
        p.setBrush(Qt::NoBrush);
    }
    QRadialGradient glow(QPointF(image.width() / 2.0, image.height() / 2.0), 600);
    glow.setColorAt(0.0, QColor(255, 255, 255, 60));
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), glow);
    p.end();
    return image;
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: sd_mkassets <output folder>\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("database")) || !out.mkpath(QStringLiteral("image"))) {
        std::fprintf(stderr, "cannot create the output folders\n");
        return 1;
    }
    QString error;
    if (!sd::createShopDatabase(out.filePath(QStringLiteral("database/database.mdb")),
                                sd::kDefaultDatabasePassword, &error)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return 1;
    }
    if (!makeBackground().save(out.filePath(QStringLiteral("image/001.jpg")), "JPG", 85)) {
        std::fprintf(stderr, "cannot write the background picture\n");
        return 1;
    }
    return 0;
}
