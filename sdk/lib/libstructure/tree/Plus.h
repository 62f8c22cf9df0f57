// One or more adjacent matches of M, as many as there are, without
// backtracking; the match spans them all. M must take or remove at least
// one node each time: one that matches nothing without an edit would be
// applied again forever.
#pragma once

#include "libstructure/tree/Anchor.h"
#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace tree {

template <class M>
class Plus {
public:
    constexpr Plus(const M& m = M()) : m_m(m) {}

    Result operator()(const Range& range) const
    {
        const impl::Anchor anchor(range);
        Result all;
        Range rest = range;
        for (;;) {
            const Result m = m_m(rest);
            if (!m.isSet())
                return all;
            if (!all.isSet() || all.value().empty())
                all = m;
            else
                all = anchor.span(all.value(), m.value());
            rest = anchor.after(all.value());
        }
    }

private:
    M m_m;
};

} // namespace tree
} // namespace structure
} // namespace tamrix
