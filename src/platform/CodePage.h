#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// GBK and GB18030: iconv on Linux; on Windows code page 936 and the program's own four-byte forms.
namespace sd::platform {

// A character GBK lacks becomes '?'.
QByteArray toGbk(const QString& text);
// nullopt when the bytes are not GBK.
std::optional<QString> fromGbk(const QByteArray& bytes);
// GBK where it has the character, else GB18030's four-byte form; a character with no form known
// here becomes '?' and clears `complete` when given.
QByteArray toGb18030(const QString& text, bool* complete = nullptr);
// A sequence that is neither becomes U+FFFD.
QString fromGb18030(const QByteArray& bytes);

} // namespace sd::platform
