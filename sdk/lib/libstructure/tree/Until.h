// The part of the range before M's match, read in the range's direction;
// the whole range when M does not match. Always matches.
#pragma once

#include "libstructure/tree/Anchor.h"
#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace tree {

template <class M>
class Until {
public:
    constexpr Until(const M& m = M()) : m_m(m) {}

    Result operator()(const Range& range) const
    {
        const impl::Anchor anchor(range);
        const Result m = m_m(range);
        return m.isSet() ? anchor.whole().before(m.value()) : range;
    }

private:
    M m_m;
};

} // namespace tree
} // namespace structure
} // namespace tamrix
