// The whole range when M does not match, no match when it does; composed
// with Any, one node that M does not match.
#pragma once

#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace tree {

template <class M>
class Not {
public:
    constexpr Not(const M& m = M()) : m_m(m) {}

    Result operator()(const Range& range) const
    {
        return m_m(range).isSet() ? Result() : Result(range);
    }

private:
    M m_m;
};

} // namespace tree
} // namespace structure
} // namespace tamrix
