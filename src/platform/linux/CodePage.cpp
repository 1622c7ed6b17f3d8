/*
 * Converts text between QString and the GBK and GB18030 encodings through iconv. The public
 * functions share one loop, convert(), and differ in the fallback they give it for input that
 * iconv refuses: a question mark, a failure, or a second try with a GB18030 converter. GBK goes
 * first even for GB18030, so the second converter is asked only where GBK gave up. The UCS-4LE
 * buffers are also read and written as host integers, which relies on a little-endian host.
 */
#include "platform/CodePage.h"

#include <QList>

#include <cerrno>
#include <iconv.h>

namespace sd::platform {

namespace {

// iconv_open reports failure as (iconv_t)-1, not as null, so ok() compares with that value.
// Copying is deleted because two owners would close one descriptor twice.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (ok())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }
    void reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_cd;
};

// Converts `input`; where `cd` stops at a sequence it cannot take, `fallback` gets the rest of
// the input and appends what stands for it, returning how many bytes it used (at least one).
// Without a fallback the whole conversion fails there.
template <typename Fallback>
std::optional<QByteArray> convert(Converter& cd, const QByteArray& input, Fallback fallback) {
    if (!cd.ok())
        return std::nullopt;
    QByteArray out;
    // A first guess at the size, which E2BIG below corrects. Four input bytes, one UCS-4
    // character, get 24 bytes.
    out.resize(input.size() * 2 + 16);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    size_t used = 0;
    while (inLeft > 0) {
        char* dst = out.data() + used;
        size_t outLeft = static_cast<size_t>(out.size()) - used;
        size_t r = iconv(cd.get(), &in, &inLeft, &dst, &outLeft);
        // iconv moves in, inLeft and dst past what it managed even when it reports an error, so
        // the progress is saved before the result is looked at. It is kept as an offset because a
        // resize can move the buffer.
        used = static_cast<size_t>(dst - out.data());
        if (r != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ means an invalid or unmappable sequence, EINVAL one cut off by the end of the
        // input. Both go to the fallback.
        if (errno != EILSEQ && errno != EINVAL)
            return std::nullopt;
        cd.reset();
        // Cut to the bytes really written, so that what the fallback appends lands directly after
        // them.
        out.resize(static_cast<qsizetype>(used));
        const std::optional<size_t> skip = fallback(QByteArrayView(in, static_cast<qsizetype>(inLeft)), out);
        if (!skip)
            return std::nullopt;
        in += *skip;
        inLeft -= *skip;
        used = static_cast<size_t>(out.size());
        out.resize(out.size() * 2 + 16);
    }
    out.resize(static_cast<qsizetype>(used));
    return out;
}

QByteArray ucs4(const QString& text) {
    // UCS-4 input lets a character that GBK lacks be taken as one unit.
    const QList<uint> units = text.toUcs4();
    return QByteArray(reinterpret_cast<const char*>(units.constData()), units.size() * 4);
}

QString fromUcs4(const QByteArray& bytes) {
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(bytes.constData()), bytes.size() / 4);
}

} // namespace

QByteArray toGbk(const QString& text) {
    Converter cd("GBK", "UCS-4LE");
    return convert(cd, ucs4(text),
                   [](QByteArrayView, QByteArray& out) -> std::optional<size_t> {
                       out.append('?');
                       return 4;
                   })
        .value_or(QByteArray());
}

std::optional<QString> fromGbk(const QByteArray& bytes) {
    Converter cd("UTF-8", "GBK");
    // The empty result makes convert() fail at the first sequence that is not GBK, a character cut
    // short at the end included.
    auto utf8 = convert(cd, bytes, [](QByteArrayView, QByteArray&) -> std::optional<size_t> { return {}; });
    if (!utf8)
        return std::nullopt;
    return QString::fromUtf8(*utf8);
}

QByteArray toGb18030(const QString& text, bool* complete) {
    if (complete)
        *complete = true;
    Converter gbk("GBK", "UCS-4LE");
    Converter gb18030("GB18030", "UCS-4LE");
    return convert(gbk, ucs4(text),
                   [&gb18030, complete](QByteArrayView rest, QByteArray& out) -> std::optional<size_t> {
                       // One character; a lone surrogate has no form anywhere.
                       const QByteArray one = rest.first(4).toByteArray();
                       bool lost = false;
                       auto bytes = convert(gb18030, one,
                                            [&lost](QByteArrayView, QByteArray& o) -> std::optional<size_t> {
                                                o.append('?');
                                                lost = true;
                                                return 4;
                                            });
                       if ((lost || !bytes) && complete)
                           *complete = false;
                       out.append(bytes.value_or(QByteArrayLiteral("?")));
                       return 4;
                   })
        .value_or(QByteArray());
}

QString fromGb18030(const QByteArray& bytes) {
    Converter gbk("UCS-4LE", "GBK");
    Converter gb18030("UCS-4LE", "GB18030");
    auto out = convert(gbk, bytes, [&gb18030](QByteArrayView rest, QByteArray& out) -> std::optional<size_t> {
        // Room for exactly one character: a GB18030 sequence is at most four bytes.
        char* in = const_cast<char*>(rest.data());
        size_t inLeft = std::min<size_t>(4, static_cast<size_t>(rest.size()));
        const size_t start = inLeft;
        char one[4];
        char* dst = one;
        size_t outLeft = sizeof one;
        if (gb18030.ok())
            iconv(gb18030.get(), &in, &inLeft, &dst, &outLeft);
        gb18030.reset();
        // A full buffer means one character came out, even if iconv then stopped for lack of room.
        // For a two-byte form followed by two ASCII bytes, inLeft goes from 4 to 2 and 2 is
        // returned.
        if (outLeft == 0) {
            out.append(one, sizeof one);
            return start - inLeft;
        }
        const char32_t replacement = 0xFFFD;
        out.append(reinterpret_cast<const char*>(&replacement), 4);
        // Skipping a single byte lets decoding pick up again at the very next one.
        return 1;
    });
    return fromUcs4(out.value_or(QByteArray()));
}

} // namespace sd::platform
