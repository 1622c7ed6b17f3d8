#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace sd {

// Code page 936, the encoding of the settings file and of exported files.
// Characters GBK cannot hold become '?'.
QByteArray toGbk(const QString& text);
// Nothing when the bytes are not valid GBK.
std::optional<QString> fromGbk(const QByteArray& bytes);

} // namespace sd
