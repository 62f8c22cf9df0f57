// A, then B on what follows A's match; the match spans both (B's alone when
// A matched nothing). No match when either fails; an edit of A stays.
#pragma once

#include "libstructure/tree/Anchor.h"
#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace tree {

template <class A, class B>
class Sequence {
public:
    constexpr Sequence(const A& a = A(), const B& b = B()) : m_a(a), m_b(b) {}

    Result operator()(const Range& range) const
    {
        const impl::Anchor anchor(range);
        const Result a = m_a(range);
        if (!a.isSet())
            return a;
        const Result b = m_b(anchor.after(a.value()));
        if (!b.isSet() || a.value().empty())
            return b;
        return anchor.span(a.value(), b.value());
    }

private:
    A m_a;
    B m_b;
};

} // namespace tree
} // namespace structure
} // namespace tamrix
