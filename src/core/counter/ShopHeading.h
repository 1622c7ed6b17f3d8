#pragma once

#include <QString>

namespace sd {

class IniFile;

// The shop as the main window shows it and its slips head and close: the name, the slogan and the
// receipt footer of the settings file.
struct ShopHeading {
    QString name;
    QString slogan;
    QString footer;
};
// Read from `ini` with the defaults the program starts with.
ShopHeading readShopHeading(const IniFile& ini);

} // namespace sd
