// Rewrites every match of F by E, throughout a range and the subtrees of
// the nodes between the matches: F finds the next match in what remains;
// every node passed over has the transform applied to its children; E
// edits the match, and reading goes on after E's result, whose nodes are
// never descended into. E must accept whatever F found. Always matches,
// with the range as it now stands.
//
// Recursion follows the depth of the tree below the range: transforms run
// over plain-text trees only, whose depth their grammars bound to a few
// levels.
#pragma once

#include "libstructure/tree/Anchor.h"
#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace tree {

template <class F, class E>
class Transform {
public:
    constexpr Transform(const F& f = F(), const E& e = E()) : m_find(f), m_edit(e) {}

    Result operator()(const Range& range) const
    {
        const impl::Anchor all(range);
        Range rest = range;
        for (;;) {
            const Result found = m_find(rest);
            for (Range gap = found.isSet() ? rest.before(found.value()) : rest; !gap.empty();
                 gap.consume())
                (*this)(gap.single(gap.first()).down());
            if (!found.isSet())
                return all.whole();
            const impl::Anchor here(rest);
            // E matches what F found; an E that fails is a fault of the
            // grammar and surfaces as "value not set".
            rest = here.after(m_edit(found.value()).value());
        }
    }

private:
    F m_find;
    E m_edit;
};

} // namespace tree
} // namespace structure
} // namespace tamrix
