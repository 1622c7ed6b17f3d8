#include "gui/reports/export/GbkEncoder.h"

#include "common/Gbk.h"

#include <QString>

namespace sd {

GbkEncoder& GbkEncoder::instance() {
    static GbkEncoder encoder;
    return encoder;
}

GbkEncoder::GbkEncoder() {
    for (quint32 u = 0; u < 0x80; ++u)
        m_table[u] = (1u << 16) | u;
    for (quint32 u = 0x80; u < 0x10000; ++u)
        m_table[u] = 0;
    for (quint32 u = 0xD800; u <= 0xDFFF; ++u)
        m_table[u] = kMissing; // a character outside the BMP, or half of none
}

quint32 GbkEncoder::learn(char16_t unit) {
    const QByteArray bytes = toGbk(QString(QChar(unit)));
    quint32 e = kMissing;
    // toGbk writes '?' for what it cannot convert; only '?' itself is one byte below 0x80.
    if (bytes.size() == 1 && bytes[0] != '?')
        e = (1u << 16) | static_cast<quint8>(bytes[0]);
    else if (bytes.size() == 2)
        e = (2u << 16) | (static_cast<quint32>(static_cast<quint8>(bytes[0])) << 8) |
            static_cast<quint8>(bytes[1]);
    m_table[unit] = e;
    return e;
}

void GbkEncoder::appendGb18030(QByteArray& out, QStringView text) {
    append(out, text,
           [](char32_t codePoint, QByteArray& o) { o.append(toGb18030(QString::fromUcs4(&codePoint, 1))); });
}

} // namespace sd
