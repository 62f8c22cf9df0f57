// M's match at the first position, read in the range's direction, where M
// matches; the nodes passed over are not part of it. M is tried once more
// on the empty rest after the last node.
#pragma once

#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace tree {

template <class M>
class Search {
public:
    constexpr Search(const M& m = M()) : m_m(m) {}

    Result operator()(const Range& range) const
    {
        Range rest = range;
        for (;;) {
            const Result m = m_m(rest);
            if (m.isSet() || rest.empty())
                return m;
            rest.consume();
        }
    }

private:
    M m_m;
};

} // namespace tree
} // namespace structure
} // namespace tamrix
