#include "core/data/Money.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace sd {

namespace {

std::optional<std::int64_t> parseUnits(const QString& text, std::int64_t maxUnits, bool* tooLarge) {
    constexpr std::int64_t kScale = Money::kScale;
    if (tooLarge)
        *tooLarge = false;
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    std::int64_t whole = 0;
    int wholeDigits = 0;
    bool beyondLimit = false;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
        // Digits past the limit are still read, to tell a long number from malformed text.
        if (!beyondLimit)
            whole = whole * 10 + (t[i].unicode() - '0');
        beyondLimit = beyondLimit || whole > maxUnits / kScale;
        ++wholeDigits;
        ++i;
    }
    std::int64_t fraction = 0;
    int fractionDigits = 0;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
            if (++fractionDigits > 4)
                return std::nullopt;
            fraction = fraction * 10 + (t[i].unicode() - '0');
            ++i;
        }
    }
    if (i != t.size() || wholeDigits + fractionDigits == 0)
        return std::nullopt;
    for (int d = fractionDigits; d < 4; ++d)
        fraction *= 10;
    // whole * kScale is at most maxUnits here; the fraction may still carry it past.
    if (beyondLimit || whole * kScale > maxUnits - fraction) {
        if (tooLarge)
            *tooLarge = true;
        return std::nullopt;
    }
    const std::int64_t units = whole * kScale + fraction;
    return negative ? -units : units;
}

} // namespace

std::optional<Money> Money::parse(const QString& text, bool* tooLarge) {
    const std::optional<std::int64_t> units = parseUnits(text, kMaxUnits, tooLarge);
    return units ? std::optional<Money>(fromUnits(*units)) : std::nullopt;
}

std::optional<Money> Money::parseStored(const QString& text) {
    constexpr std::int64_t kMaxStored =
        (std::numeric_limits<std::int64_t>::max() / kScale - 1) * kScale + 9999;
    const std::optional<std::int64_t> units = parseUnits(text, kMaxStored, nullptr);
    return units ? std::optional<Money>(fromUnits(*units)) : std::nullopt;
}

QString Money::tooLargeText(const QString& what) {
    return what + QStringLiteral("超出金额上限：每笔金额不能超过") + QString::number(kMaxUnits / kScale) +
           QStringLiteral("元");
}

std::optional<Money> Money::fromVariant(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    qlonglong units = value.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return fromUnits(units);
}

int Money::write(char* out, int decimals) const {
    // An amount holds four decimals; the text is built in a fixed buffer below.
    decimals = std::clamp(decimals, 0, 4);
    // The magnitude in unsigned arithmetic: the smallest amount has no positive 64-bit twin.
    const std::uint64_t abs = m_units < 0 ? 0 - std::uint64_t(m_units) : std::uint64_t(m_units);
    std::int64_t whole = std::int64_t(abs / kScale);
    std::int64_t fraction = std::int64_t(abs % kScale);
    // Round half away from zero to the wanted decimals.
    std::int64_t divisor = 1;
    for (int d = decimals; d < 4; ++d)
        divisor *= 10;
    if (decimals < 4) {
        fraction = (fraction + divisor / 2) / divisor;
        std::int64_t limit = kScale / divisor;
        if (fraction >= limit) {
            fraction -= limit;
            ++whole;
        }
    }
    const bool isZero = whole == 0 && fraction == 0;
    // Written backwards into a buffer: every amount a grid shows comes through here.
    char buffer[48];
    char* end = buffer + sizeof buffer;
    char* at = end;
    if (decimals > 0) {
        for (int d = 0; d < decimals; ++d) {
            *--at = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        *--at = '.';
    }
    do {
        *--at = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    if (m_units < 0 && !isZero)
        *--at = '-';
    const int length = static_cast<int>(end - at);
    std::memcpy(out, at, static_cast<size_t>(length));
    return length;
}

QString Money::toString(int decimals) const {
    char text[kMaxTextLength];
    return QString::fromLatin1(text, write(text, decimals));
}

QString Money::toPlainString() const {
    QString text = toString(4);
    while (text.endsWith(QLatin1Char('0')) && text.contains(QLatin1Char('.')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace sd
