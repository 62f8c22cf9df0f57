// E-mail addresses written in plain-text tokens: local part, "@" and
// domain part as adjacent tokens, by shape only (no quoted local parts, no
// rule on where punctuation stands). Each address becomes one EMAIL node
// over a LOCALPART node (the local part after the leaf step) and the
// node that the domain or IP-address grammar makes of the domain part; the
// "@" disappears. The pass is filter, run after the URL pass and before the
// leaf step. Nothing here fails: a range without an address is left as it
// is.
#pragma once

#include "libstructure/tree/NodeType.h"
#include "libstructure/tree/Range.h"
#include "libstructure/tree/Transform.h"

namespace tamrix {
namespace structure {
namespace plain {
namespace email {

// One address: the LOCALPART node, then the domain node.
extern const NodeType EMAIL;
// The local part's tokens after the leaf step.
extern const NodeType LOCALPART;

namespace find_impl {

// The first address of a forward range: search "@" followed at once by a
// domain part, then read the local part back from it, as far back as the
// start of the range; an "@" with no local part before it is passed over
// together with its domain part. Changes nothing.
class Find {
public:
    tree::Result operator()(const tree::Range& range) const;
};

} // namespace find_impl

namespace edit_impl {

// Rewrites exactly what Find matched; answers the EMAIL node.
class Edit {
public:
    tree::Result operator()(const tree::Range& range) const;
};

} // namespace edit_impl

typedef tree::Transform<find_impl::Find, edit_impl::Edit> Filter;

inline constexpr find_impl::Find find{};
inline constexpr edit_impl::Edit edit{};
inline constexpr Filter filter{};

} // namespace email
} // namespace plain
} // namespace structure
} // namespace tamrix
