#pragma once

#include <QIcon>

namespace sd {

// The programs' own icon (a monitor with a wrench), compiled into each program; every window
// without an icon of its own shows it. Header-only: dbcompact takes it without the windows library.
inline QIcon applicationIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace sd
