#pragma once

#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

namespace sd {

// An exact amount in yuan, held in ten-thousandths (the range and precision of the old
// Currency type). Never a floating-point value.
class Money {
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t units) {
        Money m;
        m.m_units = units;
        return m;
    }
    // For whole amounts known to be small (literals, counts); checkedFromYuan for any other.
    static constexpr Money fromYuan(std::int64_t yuan) { return fromUnits(yuan * kScale); }
    // Nothing when `yuan` ten-thousandths leave the 64-bit range.
    static std::optional<Money> checkedFromYuan(std::int64_t yuan) {
        std::int64_t units = 0;
        if (__builtin_mul_overflow(yuan, kScale, &units))
            return std::nullopt;
        return fromUnits(units);
    }

    // The largest amount, either sign, that a typed text may give: ten million yuan. With it the
    // sum of even 92 million amounts stays within the stored 64-bit range (10^7 rows of 10^11
    // ten-thousandths are 10^18 < 9.22 * 10^18).
    static constexpr std::int64_t kMaxUnits = 10'000'000 * kScale;

    // Strict: optional sign, digits, optional point with at most four decimals; blanks around
    // are allowed. "", "-", "1..2", "1-2", "1e3" are malformed; so is an amount beyond kMaxUnits,
    // and then `tooLarge` is set.
    static std::optional<Money> parse(const QString& text, bool* tooLarge = nullptr);
    // The same strict form for an amount another program wrote (a legacy file), over the whole
    // stored range: up to 922337203685476.9999 either sign.
    static std::optional<Money> parseStored(const QString& text);
    // Why a typed amount beyond the limit is refused: `what` (the quoted text, with its label)
    // followed by "超出金额上限：每笔金额不能超过10000000元".
    static QString tooLargeText(const QString& what);
    // The stored INTEGER of a money column; null stays nothing.
    static std::optional<Money> fromVariant(const QVariant& value);

    constexpr std::int64_t units() const { return m_units; }
    QVariant toVariant() const { return QVariant(static_cast<qlonglong>(m_units)); }
    double toDouble() const { return static_cast<double>(m_units) / kScale; }

    // "1234.50": fixed decimals (at most four), no grouping.
    QString toString(int decimals = 2) const;
    // The same text in ASCII, for measuring many amounts without a string each.
    static constexpr int kMaxTextLength = 32;
    // Writes toString(decimals) into `out` (room for kMaxTextLength characters); its length.
    int write(char* out, int decimals = 2) const;
    // "1234.5": no trailing zeros, no grouping, "0" for zero.
    QString toPlainString() const;

    constexpr bool isZero() const { return m_units == 0; }
    // Arithmetic is checked only: a stored amount (one from before the limit, a legacy file or a
    // restored copy) may lie anywhere in the 64-bit range, and there a plain + or - would wrap.
    // The sum, or nothing when it leaves the 64-bit range.
    std::optional<Money> checkedAdd(Money o) const {
        std::int64_t sum = 0;
        if (__builtin_add_overflow(m_units, o.m_units, &sum))
            return std::nullopt;
        return fromUnits(sum);
    }
    // The amount with the other sign; nothing for the smallest, whose opposite has no 64-bit value.
    std::optional<Money> checkedNegate() const {
        std::int64_t negated = 0;
        if (__builtin_sub_overflow(std::int64_t(0), m_units, &negated))
            return std::nullopt;
        return fromUnits(negated);
    }
    constexpr auto operator<=>(const Money&) const = default;

private:
    std::int64_t m_units = 0;
};

// Whether the amounts of one column can all be shown and summed exactly, taken one at a time. The
// positive and the negative amounts are summed apart: then every sum of any of the column's rows, in
// any order, lies between the two and is exact. The smallest 64-bit amount is refused outright.
class MoneyColumnTotals {
public:
    bool add(std::int64_t units) {
        if (units == INT64_MIN)
            return false;
        std::int64_t& total = units < 0 ? m_losses : m_gains;
        return !__builtin_add_overflow(total, units < 0 ? -units : units, &total);
    }

private:
    std::int64_t m_gains = 0;
    std::int64_t m_losses = 0;
};

// Shown in place of a sum that leaves the range of Money.
inline const QString kSumOutOfRange = QStringLiteral("超出范围");

} // namespace sd
