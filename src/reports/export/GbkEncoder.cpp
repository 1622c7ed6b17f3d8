#include "reports/export/GbkEncoder.h"

#include "common/Gbk.h"

#include <QString>

namespace sd {

namespace {

constexpr quint32 kQuestionMark = (1u << 16) | '?';

bool isSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDFFF;
}

} // namespace

const GbkEncoder& GbkEncoder::instance() {
    static const GbkEncoder encoder;
    return encoder;
}

GbkEncoder::GbkEncoder() {
    // Every character followed by NUL in one conversion; GBK never uses a zero byte inside a
    // character, so the output splits back unambiguously.
    QString all;
    all.reserve(0x20000);
    for (char32_t u = 1; u < 0x10000; ++u) {
        if (isSurrogate(static_cast<char16_t>(u)))
            continue;
        all.append(QChar(static_cast<char16_t>(u)));
        all.append(QChar(0));
    }
    const QByteArray bytes = toGbk(all);
    m_table[0] = 1u << 16;
    qsizetype pos = 0;
    for (char32_t u = 1; u < 0x10000; ++u) {
        if (isSurrogate(static_cast<char16_t>(u))) {
            m_table[u] = kQuestionMark;
            continue;
        }
        qsizetype end = bytes.indexOf('\0', pos);
        if (end < 0) {
            m_table[u] = kQuestionMark;
            continue;
        }
        qsizetype n = end - pos;
        if (n == 1)
            m_table[u] = (1u << 16) | static_cast<quint8>(bytes[pos]);
        else if (n == 2)
            m_table[u] = (2u << 16) | (static_cast<quint32>(static_cast<quint8>(bytes[pos])) << 8) |
                         static_cast<quint8>(bytes[pos + 1]);
        else
            m_table[u] = kQuestionMark;
        pos = end + 1;
    }
}

void GbkEncoder::append(QByteArray& out, QStringView text) const {
    const char16_t* p = text.utf16();
    const char16_t* end = p + text.size();
    for (; p < end; ++p) {
        char16_t u = *p;
        if (u < 0x80) {
            out.append(static_cast<char>(u));
            continue;
        }
        if (QChar::isHighSurrogate(u) && p + 1 < end && QChar::isLowSurrogate(p[1]))
            ++p; // one character outside the table: one '?'
        quint32 e = m_table[u];
        if ((e >> 16) == 2)
            out.append(static_cast<char>((e >> 8) & 0xFF));
        out.append(static_cast<char>(e & 0xFF));
    }
}

} // namespace sd
