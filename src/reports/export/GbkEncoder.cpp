/*
 * Turns UTF-16 text into code page 936 bytes through a table with one entry per UTF-16 unit. ASCII
 * and surrogates are filled in at construction; other units start at 0 and are converted by
 * learn() on first use. All callers of instance() share the one table, so a unit learned in one
 * export is ready for the next.
 */
#include "reports/export/GbkEncoder.h"

#include "common/Gbk.h"

#include <QString>

namespace sd {

namespace {

constexpr quint32 kQuestionMark = (1u << 16) | '?';

} // namespace

GbkEncoder& GbkEncoder::instance() {
    static GbkEncoder encoder;
    return encoder;
}

GbkEncoder::GbkEncoder() {
    // The count bit keeps even U+0000 nonzero (0x10000), so encode() does not take it for an entry
    // still to be learned.
    for (quint32 u = 0; u < 0x80; ++u)
        m_table[u] = (1u << 16) | u;
    for (quint32 u = 0x80; u < 0x10000; ++u)
        m_table[u] = 0;
    for (quint32 u = 0xD800; u <= 0xDFFF; ++u)
        m_table[u] = kQuestionMark; // surrogates: a character outside the table
}

quint32 GbkEncoder::learn(char16_t unit) {
    const QByteArray bytes = toGbk(QString(QChar(unit)));
    quint32 e = kQuestionMark;
    if (bytes.size() == 1)
        e = (1u << 16) | static_cast<quint8>(bytes[0]);
    else if (bytes.size() == 2)
        e = (2u << 16) | (static_cast<quint32>(static_cast<quint8>(bytes[0])) << 8) |
            static_cast<quint8>(bytes[1]);
    m_table[unit] = e;
    return e;
}

void GbkEncoder::append(QByteArray& out, QStringView text) {
    const qsizetype start = out.size();
    // Room for the worst case allows raw pointer writes below; the final resize cuts off what was
    // not used.
    out.resize(start + text.size() * 2); // at most two bytes a unit
    char* const begin = out.data();
    char* dst = begin + start;
    const char16_t* p = text.utf16();
    const char16_t* end = p + text.size();
    for (; p < end; ++p) {
        char16_t u = *p;
        if (u < 0x80) {
            *dst++ = static_cast<char>(u);
            continue;
        }
        if (QChar::isHighSurrogate(u) && p + 1 < end && QChar::isLowSurrogate(p[1]))
            ++p; // one character outside the table: one '?'
        const quint32 e = encode(u);
        if ((e >> 16) == 2)
            *dst++ = static_cast<char>((e >> 8) & 0xFF);
        *dst++ = static_cast<char>(e & 0xFF);
    }
    out.resize(dst - begin);
}

} // namespace sd
