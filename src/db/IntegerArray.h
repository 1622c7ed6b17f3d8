#pragma once

#include "db/LargeArrays.h"

#include <QtGlobal>
#include <algorithm>
#include <limits>
#include <vector>

namespace sd {

// 64-bit integers, four bytes each while every one fits in 32 bits, eight from the first one that
// does not. A result's rowids (a shop's tables stay far below 2^31 rows) and a sort's whole-number
// keys are such: a list of every account entry holds millions of them.
class IntegerArray {
public:
    using Narrow = LargeArray<qint32>;
    using Wide = LargeArray<qint64>;

    // Calls `f` with the vector that holds the values, for code written once for either width.
    template <typename F> decltype(auto) visit(F&& f) { return m_isWide ? f(m_wide) : f(m_narrow); }
    template <typename F> decltype(auto) visit(F&& f) const { return m_isWide ? f(m_wide) : f(m_narrow); }

    IntegerArray() = default;
    // `n` zeros.
    explicit IntegerArray(size_t n) : m_narrow(n, 0) {}

    static bool fitsNarrow(qint64 id) {
        return id >= std::numeric_limits<qint32>::min() && id <= std::numeric_limits<qint32>::max();
    }
    bool isWide() const { return m_isWide; }
    size_t size() const { return m_isWide ? m_wide.size() : m_narrow.size(); }
    bool empty() const { return size() == 0; }
    qint64 operator[](size_t i) const { return m_isWide ? m_wide[i] : m_narrow[i]; }

    void reserve(size_t n) { m_isWide ? m_wide.reserve(n) : m_narrow.reserve(n); }
    void push_back(qint64 id) {
        if (!m_isWide && !fitsNarrow(id))
            widen();
        if (m_isWide)
            m_wide.push_back(id);
        else
            m_narrow.push_back(static_cast<qint32>(id));
    }
    void set(size_t i, qint64 id) {
        if (!m_isWide && !fitsNarrow(id))
            widen();
        if (m_isWide)
            m_wide[i] = id;
        else
            m_narrow[i] = static_cast<qint32>(id);
    }
    void erase(size_t i) {
        visit([i](auto& ids) { ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(i)); });
    }
    // Empty and narrow again; room reserved for narrow values stays, as a vector's does.
    void clear() {
        m_narrow.clear();
        m_wide = Wide();
        m_isWide = false;
    }
    // Where `id` is first; size() when it is not there.
    size_t indexOf(qint64 id) const {
        return visit([id](const auto& ids) {
            return static_cast<size_t>(std::find(ids.begin(), ids.end(), id) - ids.begin());
        });
    }
    bool isSorted() const {
        return visit([](const auto& ids) { return std::is_sorted(ids.begin(), ids.end()); });
    }

    // The values at the positions `order` gives, in that order; narrow ones are written over
    // `order` itself, so that a sort of millions of rows does not hold a second list of them.
    IntegerArray reordered(Narrow order) const {
        IntegerArray out;
        if (!m_isWide) {
            for (qint32& at : order)
                at = m_narrow[static_cast<size_t>(at)];
            out.m_narrow = std::move(order);
            return out;
        }
        out.m_isWide = true;
        out.m_wide.reserve(order.size());
        for (const qint32 at : order)
            out.m_wide.push_back(m_wide[static_cast<size_t>(at)]);
        return out;
    }

private:
    void widen() {
        m_wide.reserve(std::max(m_narrow.capacity(), m_narrow.size() + 1));
        m_wide.assign(m_narrow.begin(), m_narrow.end());
        m_narrow = Narrow();
        m_isWide = true;
    }

    Narrow m_narrow;
    Wide m_wide;
    bool m_isWide = false;
};

// A result's rowids in its order.
using RowIds = IntegerArray;

} // namespace sd
