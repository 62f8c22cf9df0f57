// The whole range when M matches, no match otherwise: a test that takes
// nothing.
#pragma once

#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace tree {

template <class M>
class And {
public:
    constexpr And(const M& m = M()) : m_m(m) {}

    Result operator()(const Range& range) const
    {
        return m_m(range).isSet() ? Result(range) : Result();
    }

private:
    M m_m;
};

} // namespace tree
} // namespace structure
} // namespace tamrix
