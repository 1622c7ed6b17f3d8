#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>
#include <functional>

namespace sd::bench {

// How much a synthetic shop holds. Every sale and repair has its account entry; payments follow
// from the paid entries.
struct ShopScale {
    int customers = 0;
    int sales = 0;
    int repairs = 0;
};

// Years of business of a busy shop: the scale the speed targets are set for.
ShopScale referenceScale();
// Twice the reference: how the windows hold up as the shop keeps growing.
ShopScale doubleScale();
// A few hundred rows, for tests of the generator itself.
ShopScale tinyScale();
// A few hundred customers with some years of business: the demo shop of the user guide's pictures.
ShopScale demoScale();

// The period the records are spread over (both days included).
inline const QDate kFirstDay{2015, 1, 1};
inline const QDate kLastDay{2024, 12, 31};

// The file a scale and seed are kept in under `dataDir`. The name also carries a fingerprint of
// the generator and of the schema, so a change to either makes a new file.
QString cachedShopFile(const QString& dataDir, const ShopScale& scale, quint64 seed);

using Progress = std::function<void(const QString&)>;

// Writes a new encrypted shop database to `path`: the project's schema and initial rows, then
// townships and villages, customers, sales, repairs, their account entries and the payments of
// the paid ones, all drawn from `seed` alone (the same seed gives the same file contents). The
// file appears under its name only when complete.
bool generateShop(const QString& path, const QString& key, const ShopScale& scale, quint64 seed,
                  QString* error = nullptr, const Progress& progress = {});

// Copies `older`, a shop made for an earlier schema, to `path` with the indexes and tables the
// program adds to such a file at open.
bool upgradeShop(const QString& older, const QString& path, const QString& key, QString* error = nullptr,
                 const Progress& progress = {});

// The cached file for scale and seed; when it is missing, one for an earlier schema of the same
// scale and seed found in `dataDir` is upgraded, else the shop is generated.
bool ensureShop(const QString& dataDir, const QString& key, const ShopScale& scale, quint64 seed,
                QString* path, QString* error = nullptr, const Progress& progress = {});

} // namespace sd::bench
