#include "common/Gbk.h"

#include <QList>

#include <cerrno>
#include <iconv.h>

namespace sd {

namespace {

// One conversion through iconv; `lenient` replaces what cannot be converted with '?'.
std::optional<QByteArray> convert(const char* to, const char* from, const QByteArray& input, bool lenient,
                                  int unitBytes) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    QByteArray out;
    out.resize(input.size() * 2 + 16);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    size_t used = 0;
    bool ok = true;
    while (inLeft > 0) {
        char* dst = out.data() + used;
        size_t outLeft = static_cast<size_t>(out.size()) - used;
        size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
        used = static_cast<size_t>(dst - out.data());
        if (r != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else if (lenient && (errno == EILSEQ || errno == EINVAL)) {
            if (static_cast<size_t>(out.size()) - used < 1)
                out.resize(out.size() * 2);
            out[static_cast<qsizetype>(used++)] = '?';
            size_t skip = std::min<size_t>(unitBytes, inLeft);
            in += skip;
            inLeft -= skip;
        } else {
            ok = false;
            break;
        }
    }
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    out.resize(static_cast<qsizetype>(used));
    return out;
}

} // namespace

QByteArray toGbk(const QString& text) {
    // UCS-4 input lets a character that GBK lacks be skipped as one unit.
    QList<uint> ucs4 = text.toUcs4();
    QByteArray raw(reinterpret_cast<const char*>(ucs4.constData()), ucs4.size() * 4);
    return convert("GBK", "UCS-4LE", raw, true, 4).value_or(QByteArray());
}

std::optional<QString> fromGbk(const QByteArray& bytes) {
    auto utf8 = convert("UTF-8", "GBK", bytes, false, 1);
    if (!utf8)
        return std::nullopt;
    return QString::fromUtf8(*utf8);
}

} // namespace sd
