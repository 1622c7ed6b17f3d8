/*
 * Converts between QString and GBK or GB18030 one character at a time, with code page 936 for GBK
 * and lookup tables for the rest. In both directions GBK is tried first, and GB18030 is asked only
 * when that finds nothing. An empty byte array or a length of 0 is how the helpers say "none", and
 * the public functions turn that into a question mark, a failure or U+FFFD. Four-byte forms are
 * handled as one linear number, which fourBytes writes and gb18030At reads back.
 */
#include "platform/CodePage.h"

#include <QList>

#include <windows.h>

#include <algorithm>

// Windows has GBK as code page 936 but no GB18030 (wine lacks code page 54936): the forms GBK lacks
// come from the tables beside this file.
namespace sd::platform {

namespace {

// A run of consecutive code points whose four-byte forms are consecutive too: first + k has the
// number linear + k for k below count.
struct FourByteRun {
    char32_t first;
    quint32 linear;
    quint32 count;
};
struct TwoByteForm {
    char32_t codePoint;
    quint16 bytes;
};
#include "platform/windows/Gb18030Tables.inc"

constexpr UINT kGbk = 936;
constexpr quint32 kSupplementaryLinear = 189000; // 0x90308130, U+10000

// The GBK bytes of one character, empty when code page 936 has none.
QByteArray gbkOf(char32_t c) {
    if (c < 0x80)
        return QByteArray(1, char(c));
    const QString text = QString::fromUcs4(&c, 1);
    char out[8];
    BOOL usedDefault = FALSE;
    const int n = ::WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, reinterpret_cast<LPCWCH>(text.utf16()),
                                        int(text.size()), out, sizeof out, nullptr, &usedDefault);
    // 0x80 alone is Windows' euro sign, which GBK proper does not have.
    if (n != 2 || usedDefault)
        return {};
    return QByteArray(out, n);
}

// Splits the number into digits of base 10, 126 and 10, from the last byte to the first, and the
// rest goes into the lead byte. For 189000 the digits are 0, 0 and 0 with 15 left, which gives 90
// 30 81 30.
QByteArray fourBytes(quint32 linear) {
    QByteArray out(4, '\0');
    out[3] = char(0x30 + linear % 10);
    linear /= 10;
    out[2] = char(0x81 + linear % 126);
    linear /= 126;
    out[1] = char(0x30 + linear % 10);
    out[0] = char(0x81 + linear / 10);
    return out;
}

QByteArray gb18030Of(char32_t c) {
    // U+1F600 is 62976 past U+10000, so its number is 251976 and its bytes are 94 39 FC 36.
    if (c >= 0x10000 && c <= 0x10FFFF)
        return fourBytes(kSupplementaryLinear + (c - 0x10000));
    // Both binary searches need their tables in ascending order of code point.
    const auto two = std::lower_bound(std::begin(kTwoByteForms), std::end(kTwoByteForms), c,
                                      [](const TwoByteForm& f, char32_t v) { return f.codePoint < v; });
    if (two != std::end(kTwoByteForms) && two->codePoint == c)
        return QByteArray{char(two->bytes >> 8), char(two->bytes & 0xFF)};
    const auto run = std::upper_bound(std::begin(kFourByteRuns), std::end(kFourByteRuns), c,
                                      [](char32_t v, const FourByteRun& r) { return v < r.first; });
    if (run != std::begin(kFourByteRuns)) {
        // The last run that starts at or before c, so the subtraction below cannot wrap; a c in
        // the gap after the run fails the count check.
        const FourByteRun& r = *(run - 1);
        if (c - r.first < r.count)
            return fourBytes(r.linear + (c - r.first));
    }
    return {};
}

bool isLead(quint8 b) {
    return b >= 0x81 && b <= 0xFE;
}

// One GBK character at the start of `bytes`: its code point and length, length 0 when none.
std::pair<char32_t, int> gbkAt(QByteArrayView bytes) {
    // Reads the first byte unchecked, so the view must not be empty; the loops of the callers
    // ensure that.
    const quint8 b = quint8(bytes[0]);
    if (b < 0x80)
        return {b, 1};
    if (!isLead(b) || bytes.size() < 2)
        return {0, 0};
    const quint8 t = quint8(bytes[1]);
    // A four-byte form has 0x30 to 0x39 as its second byte, so it is turned away here and its
    // first half is never taken for a GBK character.
    if (t < 0x40 || t == 0x7F || t == 0xFF)
        return {0, 0};
    wchar_t out[2];
    const int n = ::MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, bytes.data(), 2, out, 2);
    if (n != 1)
        return {0, 0};
    return {char32_t(out[0]), 2};
}

// One GB18030 form GBK lacks at the start of `bytes`.
std::pair<char32_t, int> gb18030At(QByteArrayView bytes) {
    if (bytes.size() >= 2 && isLead(quint8(bytes[0]))) {
        const quint16 two = quint16(quint8(bytes[0]) << 8 | quint8(bytes[1]));
        for (const TwoByteForm& f : kTwoByteForms)
            if (f.bytes == two)
                return {f.codePoint, 2};
    }
    if (bytes.size() < 4)
        return {0, 0};
    const quint8 b1 = quint8(bytes[0]), b2 = quint8(bytes[1]), b3 = quint8(bytes[2]), b4 = quint8(bytes[3]);
    if (!isLead(b1) || b2 < 0x30 || b2 > 0x39 || !isLead(b3) || b4 < 0x30 || b4 > 0x39)
        return {0, 0};
    // The reverse of fourBytes: 90 30 81 30 gives ((15 * 10 + 0) * 126 + 0) * 10 + 0 = 189000.
    const quint32 linear = ((quint32(b1 - 0x81) * 10 + (b2 - 0x30)) * 126 + (b3 - 0x81)) * 10 + (b4 - 0x30);
    if (linear >= kSupplementaryLinear) {
        const quint32 c = 0x10000 + (linear - kSupplementaryLinear);
        // The four-byte range reaches beyond Unicode; E3 32 9A 35 is U+10FFFF, the last one
        // accepted.
        return c <= 0x10FFFF ? std::pair<char32_t, int>{c, 4} : std::pair<char32_t, int>{0, 0};
    }
    for (const FourByteRun& r : kFourByteRuns)
        if (linear >= r.linear && linear - r.linear < r.count)
            return {r.first + (linear - r.linear), 4};
    return {0, 0};
}

} // namespace

QByteArray toGbk(const QString& text) {
    QByteArray out;
    for (const char32_t c : text.toUcs4()) {
        const QByteArray bytes = gbkOf(c);
        out += bytes.isEmpty() ? QByteArray("?") : bytes;
    }
    return out;
}

// Strict: one byte that does not decode, or a lead byte at the end, makes the whole result
// nullopt.
std::optional<QString> fromGbk(const QByteArray& bytes) {
    QList<char32_t> out;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto [c, n] = gbkAt(QByteArrayView(bytes).sliced(i));
        if (n == 0)
            return std::nullopt;
        out << c;
        i += n;
    }
    return QString::fromUcs4(out.constData(), out.size());
}

QByteArray toGb18030(const QString& text, bool* complete) {
    if (complete)
        *complete = true;
    QByteArray out;
    for (const char32_t c : text.toUcs4()) {
        QByteArray bytes = gbkOf(c);
        if (bytes.isEmpty())
            bytes = gb18030Of(c);
        if (bytes.isEmpty()) {
            bytes = "?"; // a lone surrogate has no form anywhere
            if (complete)
                *complete = false;
        }
        out += bytes;
    }
    return out;
}

QString fromGb18030(const QByteArray& bytes) {
    QList<char32_t> out;
    for (qsizetype i = 0; i < bytes.size();) {
        const QByteArrayView rest = QByteArrayView(bytes).sliced(i);
        auto [c, n] = gbkAt(rest);
        if (n == 0)
            std::tie(c, n) = gb18030At(rest);
        if (n == 0) {
            // Bad input costs one byte, not the rest of the text: FF 41 becomes U+FFFD and then
            // "A".
            c = 0xFFFD;
            n = 1;
        }
        out << c;
        i += n;
    }
    return QString::fromUcs4(out.constData(), out.size());
}

} // namespace sd::platform
