// B searched in the range's direction, then A read backwards from where
// B's match starts, over the whole range before it; where A fails there,
// the next match of B is tried. The match runs from A's match to B's end.
// Neither may edit: the range before B's match is read again for every
// match of B.
#pragma once

#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace tree {

template <class A, class B>
class Lookback {
public:
    constexpr Lookback(const A& a = A(), const B& b = B()) : m_a(a), m_b(b) {}

    Result operator()(const Range& range) const
    {
        Range rest = range;
        for (;;) {
            const Result b = m_b(rest);
            if (!b.isSet())
                return b;
            const Result a = m_a(range.before(b.value()).reverse());
            if (a.isSet()) {
                const Range& found = b.value();
                const Range& back = a.value();
                return range.isReversed()
                           ? Range(tree(range), found.begin(), back.end(), true)
                           : Range(tree(range), back.begin(), found.end(), false);
            }
            rest = rest.after(b.value());
        }
    }

private:
    A m_a;
    B m_b;
};

} // namespace tree
} // namespace structure
} // namespace tamrix
