// A's match, or else B's on the same range.
#pragma once

#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace tree {

template <class A, class B>
class Choice {
public:
    constexpr Choice(const A& a = A(), const B& b = B()) : m_a(a), m_b(b) {}

    Result operator()(const Range& range) const
    {
        const Result a = m_a(range);
        return a.isSet() ? a : m_b(range);
    }

private:
    A m_a;
    B m_b;
};

} // namespace tree
} // namespace structure
} // namespace tamrix
