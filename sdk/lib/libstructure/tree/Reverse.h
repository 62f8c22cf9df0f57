// M on the range read the other way, its match turned back: Reverse of
// IsChar tests the last node of a range.
#pragma once

#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace tree {

template <class M>
class Reverse {
public:
    constexpr Reverse(const M& m = M()) : m_m(m) {}

    Result operator()(const Range& range) const
    {
        const Result m = m_m(range.reverse());
        return m.isSet() ? Result(m.value().reverse()) : m;
    }

private:
    M m_m;
};

} // namespace tree
} // namespace structure
} // namespace tamrix
