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

// GB18030: the GBK bytes of every character GBK holds, GB18030's own sequences for the rest,
// so nothing is lost and a GBK reader sees the same bytes as before.
QByteArray toGb18030(const QString& text);
// Reads GBK and GB18030 alike. A byte that is neither becomes U+FFFD on its own and never
// changes how the rest is read.
QString fromGb18030(const QByteArray& bytes);

} // namespace sd
