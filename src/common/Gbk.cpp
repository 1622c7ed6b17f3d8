/*
 * Forwards each conversion unchanged to the platform layer, which decides the result, including
 * what becomes of characters or bytes that don't convert.
 */
#include "common/Gbk.h"

#include "platform/CodePage.h"

namespace sd {

QByteArray toGbk(const QString& text) {
    return platform::toGbk(text);
}

std::optional<QString> fromGbk(const QByteArray& bytes) {
    return platform::fromGbk(bytes);
}

QByteArray toGb18030(const QString& text) {
    return platform::toGb18030(text);
}

QString fromGb18030(const QByteArray& bytes) {
    return platform::fromGb18030(bytes);
}

} // namespace sd
