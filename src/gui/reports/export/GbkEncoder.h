#pragma once

#include <QByteArray>
#include <QStringView>

namespace sd {

// Code page 936 for large exports: every character's bytes are looked up through toGbk once
// and remembered, so writing a file costs no conversion call per cell. What GBK cannot hold
// is handed to the writer, which escapes it in its own way.
class GbkEncoder {
public:
    static GbkEncoder& instance();

    // The bytes of one UTF-16 unit in the low 16 bits and their count (1 or 2) above;
    // kMissing for a unit GBK cannot hold (surrogates included).
    static constexpr quint32 kMissing = 3u << 16;
    quint32 encode(char16_t unit) {
        quint32 e = m_table[unit];
        return e != 0 ? e : learn(unit);
    }

    // Appends `text` in GBK. Each character GBK lacks goes to `missing(codePoint, out)`; an
    // unpaired surrogate, which is no character at all, becomes '?'. Returns how many
    // characters GBK lacked.
    template <typename Missing> int append(QByteArray& out, QStringView text, Missing missing);
    // Characters GBK lacks become '?'.
    int append(QByteArray& out, QStringView text) {
        return append(out, text, [](char32_t, QByteArray& o) { o.append('?'); });
    }
    // GB18030: GBK where it can, four-byte GB18030 for the rest, so nothing is lost.
    void appendGb18030(QByteArray& out, QStringView text);

private:
    GbkEncoder();
    quint32 learn(char16_t unit);

    quint32 m_table[0x10000]; // 0: not looked up yet
};

template <typename Missing> int GbkEncoder::append(QByteArray& out, QStringView text, Missing missing) {
    int lacking = 0;
    qsizetype used = out.size();
    out.resize(used + text.size() * 2); // at most two bytes a unit in GBK
    char* dst = out.data() + used;
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    for (; p < end; ++p) {
        const char16_t u = *p;
        if (u < 0x80) {
            *dst++ = static_cast<char>(u);
            continue;
        }
        const quint32 e = encode(u);
        if (e != kMissing) {
            if ((e >> 16) == 2)
                *dst++ = static_cast<char>((e >> 8) & 0xFF);
            *dst++ = static_cast<char>(e & 0xFF);
            continue;
        }
        ++lacking;
        char32_t codePoint = u;
        if (QChar::isHighSurrogate(u) && p + 1 < end && QChar::isLowSurrogate(p[1]))
            codePoint = QChar::surrogateToUcs4(u, *++p);
        used = dst - out.data();
        out.resize(used);
        if (QChar::isSurrogate(codePoint))
            out.append('?');
        else
            missing(codePoint, out);
        used = out.size();
        out.resize(used + (end - p) * 2);
        dst = out.data() + used;
    }
    out.resize(dst - out.data());
    return lacking;
}

} // namespace sd
