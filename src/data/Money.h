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
    static constexpr Money fromYuan(std::int64_t yuan) { return fromUnits(yuan * kScale); }

    // Strict: optional sign, digits, optional point with at most four decimals; blanks around
    // are allowed. "", "-", "1..2", "1-2", "1e3" are malformed.
    static std::optional<Money> parse(const QString& text);
    // The stored INTEGER of a money column; null stays nothing.
    static std::optional<Money> fromVariant(const QVariant& value);

    constexpr std::int64_t units() const { return m_units; }
    QVariant toVariant() const { return QVariant(static_cast<qlonglong>(m_units)); }
    double toDouble() const { return static_cast<double>(m_units) / kScale; }

    // "1234.50": fixed decimals, no grouping.
    QString toString(int decimals = 2) const;
    // "1234.5": no trailing zeros, no grouping, "0" for zero.
    QString toPlainString() const;

    constexpr bool isZero() const { return m_units == 0; }
    constexpr Money operator+(Money o) const { return fromUnits(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return fromUnits(m_units - o.m_units); }
    constexpr Money operator-() const { return fromUnits(-m_units); }
    Money& operator+=(Money o) {
        m_units += o.m_units;
        return *this;
    }
    constexpr auto operator<=>(const Money&) const = default;

private:
    std::int64_t m_units = 0;
};

} // namespace sd
