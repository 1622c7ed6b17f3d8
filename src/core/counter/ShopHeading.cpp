/*
 * Reads name, slogan and footer from the settings' program section; a missing slogan is empty, the
 * others have default texts.
 */
#include "core/counter/ShopHeading.h"

#include "common/IniFile.h"

namespace sd {

ShopHeading readShopHeading(const IniFile& ini) {
    return {ini.readString(kProgramSection, QStringLiteral("店铺名称"), QStringLiteral("岚微电脑公司")),
            ini.readString(kProgramSection, QStringLiteral("广告语"), QString()),
            ini.readString(kProgramSection, QStringLiteral("小票尾"), QStringLiteral("欢迎您再次光临！"))};
}

} // namespace sd
