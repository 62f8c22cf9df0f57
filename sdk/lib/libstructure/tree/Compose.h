// B applied to what A matched, and only to that: how a grammar edits what
// it found. No match when A fails.
#pragma once

#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace tree {

template <class A, class B>
class Compose {
public:
    constexpr Compose(const A& a = A(), const B& b = B()) : m_a(a), m_b(b) {}

    Result operator()(const Range& range) const
    {
        const Result a = m_a(range);
        return a.isSet() ? m_b(a.value()) : a;
    }

private:
    A m_a;
    B m_b;
};

} // namespace tree
} // namespace structure
} // namespace tamrix
