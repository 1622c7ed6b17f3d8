// Makes the delivered database (schema and the rows data initialisation leaves, encrypted with
// the default database password), the default background picture and the program's icon
// (icons/servicedesk.svg and icons/<size>.png, drawn from one list of shapes).

#include "core/data/Schema.h"
#include "db/Database.h"
#include "db/DatabaseIdentity.h"
#include "db/DatabasePassword.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

// Paints in layers, each over the last: an opaque sky gradient that covers every pixel of the
// uninitialised image, then the traces, then a translucent glow.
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
    // Positions come from the index, not a random source, so each run draws the same traces. For i
    // = 7, y is 326 and x is 959 % 900 = 59, so the line steps down between x = 259 and x = 299.
    // The last one, i = 23, ends at y = 974, still inside the 1000-pixel height.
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
        // Without this reset the next drawPath would fill the area its trace encloses, not just
        // stroke the line.
        p.setBrush(Qt::NoBrush);
    }
    // The corners lie about 943 pixels from the centre, beyond the 600 radius, so they take the
    // final, fully transparent colour and stay as they were.
    QRadialGradient glow(QPointF(image.width() / 2.0, image.height() / 2.0), 600);
    glow.setColorAt(0.0, QColor(255, 255, 255, 60));
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), glow);
    p.end();
    return image;
}

// The icon on a 256 × 256 canvas: a monitor with a wrench across its screen.
struct IconShape {
    QRectF rect;
    double radius; // corner radius; a circle when it is half the width
    const char* fill;
    // Zero also means that neither renderer emits a transform for the shape.
    double rotate = 0; // degrees clockwise around kWrenchPivot
};
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};
// This is the centre of the screen shape (30 + 196 / 2, 42 + 124 / 2), and the three wrench parts
// are centred on x = 128 before they turn.
constexpr QPointF kWrenchPivot(128, 104);
// Order matters, as later shapes cover earlier ones: the jaw's opening is no real hole but a patch
// in the screen's colour, so it must come after the head and change colour with the screen.
const IconShape kIcon[] = {
    {{16, 28, 224, 160}, 14, "#37474f"},     // bezel
    {{30, 42, 196, 124}, 4, "#4fc3f7"},      // screen
    {{108, 188, 40, 22}, 0, "#546e7a"},      // neck
    {{64, 206, 128, 22}, 8, "#37474f"},      // foot
    {{117, 60, 22, 108}, 11, "#eceff1", 45}, // wrench handle
    {{100, 30, 56, 56}, 28, "#eceff1", 45},  // wrench head
    {{118, 26, 20, 30}, 0, "#4fc3f7", 45},   // the jaw's opening
};

QByteArray iconSvg() {
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                     "viewBox=\"0 0 256 256\">\n";
    for (const IconShape& s : kIcon) {
        const QRectF& r = s.rect;
        // Only rx is given, since SVG uses it for ry as well, matching the equal radii in
        // iconImage.
        svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" fill=\"%6\"")
                   .arg(r.x())
                   .arg(r.y())
                   .arg(r.width())
                   .arg(r.height())
                   .arg(s.radius)
                   .arg(QLatin1String(s.fill))
                   .toUtf8();
        if (s.rotate != 0)
            svg += QStringLiteral(" transform=\"rotate(%1 %2 %3)\"")
                       .arg(s.rotate)
                       .arg(kWrenchPivot.x())
                       .arg(kWrenchPivot.y())
                       .toUtf8();
        svg += "/>\n";
    }
    return svg + "</svg>\n";
}

QImage iconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Lets the shapes keep their 256-unit coordinates at any size: at 16 pixels the factor is
    // 0.0625, and the 224-wide bezel becomes 14 pixels.
    p.scale(size / 256.0, size / 256.0);
    for (const IconShape& s : kIcon) {
        p.save();
        if (s.rotate != 0) {
            // Painter transforms apply to points in reverse order of the calls: the pivot moves to
            // the origin, the shape turns, then the pivot moves back. The surrounding save and
            // restore keep one shape's turn from adding to the next.
            p.translate(kWrenchPivot);
            p.rotate(s.rotate);
            p.translate(-kWrenchPivot);
        }
        p.setBrush(QColor(QLatin1String(s.fill)));
        p.drawRoundedRect(s.rect, s.radius, s.radius);
        p.restore();
    }
    p.end();
    return image;
}

// Every shop starts from a copy of this file: the copy takes an id of its own at its first open.
bool markDelivered(const QString& path, QString* error) {
    sd::Database db;
    // The password must be the one the file was created with, and the identity is written only if
    // the open succeeds.
    return db.open(path, sd::kDefaultDatabasePassword, error) &&
           sd::setDatabaseIdentity(db, sd::kDeliveredDatabaseIdentity, error);
}

} // namespace

int main(int argc, char* argv[]) {
    // Built before the argument check because Qt removes the options it recognises, such as
    // -platform, from argc and argv.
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
    const QString database = out.filePath(QStringLiteral("database/database.mdb"));
    // The database has to exist before it can be marked, so the order of these two calls is fixed.
    if (!sd::createShopDatabase(database, sd::kDefaultDatabasePassword, &error) ||
        !markDelivered(database, &error)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return 1;
    }
    if (!makeBackground().save(out.filePath(QStringLiteral("image/001.jpg")), "JPG", 85)) {
        std::fprintf(stderr, "cannot write the background picture\n");
        return 1;
    }
    QFile svg(out.filePath(QStringLiteral("icons/servicedesk.svg")));
    // The folder must exist before the open. Writes are buffered, so flush is what brings a late
    // disk error into the result.
    bool iconsWritten = out.mkpath(QStringLiteral("icons")) && svg.open(QIODevice::WriteOnly) &&
                        svg.write(iconSvg()) >= 0 && svg.flush();
    // After one failure the && skips drawing and saving the remaining sizes; files already written
    // stay in place.
    for (int size : kIconSizes)
        iconsWritten =
            iconsWritten && iconImage(size).save(out.filePath(QStringLiteral("icons/%1.png").arg(size)));
    if (!iconsWritten) {
        std::fprintf(stderr, "cannot write the icon\n");
        return 1;
    }
    return 0;
}
