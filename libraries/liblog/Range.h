// An inclusive range of log levels: level L lies in it when from <= L <= to,
// so a range with from above to is empty. Ordered lexicographically by
// (from, to), for use as a map key, and convertible to the set of its level
// bits. Nothing fails.
#pragma once

#include "libbase/BitFlags.h"
#include "liblog/Level.h"

namespace tamrix {
namespace log {

class Range {
public:
    // DEBUG to EMERGENCY.
    static const Range ALL;
    // EMERGENCY to DEBUG: no level.
    static const Range EMPTY;

    // constexpr: the constants above and the section ranges of other source
    // files are set before any dynamic initialisation runs.
    constexpr Range(levels::Level from, levels::Level to) : from(from), to(to) {}

    bool contains(levels::Level level) const { return from <= level && level <= to; }

    // Bit n for level n.
    operator base::BitFlags<levels::Level, 32>() const;

    bool operator<(const Range& other) const
    {
        return from < other.from || (from == other.from && to < other.to);
    }
    bool operator==(const Range& other) const { return from == other.from && to == other.to; }
    bool operator!=(const Range& other) const { return !(*this == other); }

    levels::Level from;
    levels::Level to;
};

} // namespace log
} // namespace tamrix
