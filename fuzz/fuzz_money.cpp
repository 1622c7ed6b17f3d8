// Money's parsers over any text, and its text and arithmetic over any two 64-bit amounts (the
// first 16 bytes): a stored amount may lie anywhere in the range.
#include "core/data/Money.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

using sd::Money;

namespace {

void require(bool holds) {
    if (!holds)
        std::abort();
}

void checkText(Money m) {
    for (int decimals = 0; decimals <= 4; ++decimals) {
        char text[Money::kMaxTextLength];
        const int length = m.write(text, decimals);
        require(length > 0 && length <= Money::kMaxTextLength);
        require(QString::fromLatin1(text, length) == m.toString(decimals));
    }
    // Four decimals are exact: what parseStored takes reads back as the same amount.
    if (const std::optional<Money> back = Money::parseStored(m.toString(4)))
        require(*back == m);
    const QString plain = m.toPlainString();
    require(!plain.endsWith(QLatin1Char('.')));
}

void checkArithmetic(std::int64_t a, std::int64_t b) {
    const Money x = Money::fromUnits(a);
    const Money y = Money::fromUnits(b);
    const __int128 exact = static_cast<__int128>(a) + b;
    const bool fits = exact >= std::numeric_limits<std::int64_t>::min() &&
                      exact <= std::numeric_limits<std::int64_t>::max();
    const std::optional<Money> sum = x.checkedAdd(y);
    require(sum.has_value() == fits);
    if (sum)
        require(static_cast<__int128>(sum->units()) == exact);
    const std::optional<Money> negated = x.checkedNegate();
    require(negated.has_value() == (a != std::numeric_limits<std::int64_t>::min()));
    if (negated)
        require(negated->checkedAdd(x) == Money());
    const __int128 yuan = static_cast<__int128>(a) * Money::kScale;
    const std::optional<Money> fromYuan = Money::checkedFromYuan(a);
    require(fromYuan.has_value() == (yuan >= std::numeric_limits<std::int64_t>::min() &&
                                     yuan <= std::numeric_limits<std::int64_t>::max()));
    checkText(x);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    bool tooLarge = false;
    if (const std::optional<Money> m = Money::parse(text, &tooLarge)) {
        require(!tooLarge && m->units() <= Money::kMaxUnits && m->units() >= -Money::kMaxUnits);
        // What the program shows of a typed amount is typed back as the same amount.
        require(Money::parse(m->toPlainString()) == m);
        require(Money::parse(m->toString(4)) == m);
        checkText(*m);
    }
    if (const std::optional<Money> m = Money::parseStored(text)) {
        require(Money::parseStored(m->toPlainString()) == m);
        checkText(*m);
    }
    if (size >= 2 * sizeof(std::int64_t)) {
        std::int64_t a = 0;
        std::int64_t b = 0;
        std::memcpy(&a, data, sizeof a);
        std::memcpy(&b, data + sizeof a, sizeof b);
        checkArithmetic(a, b);
        checkArithmetic(b, a);
    }
    return 0;
}
