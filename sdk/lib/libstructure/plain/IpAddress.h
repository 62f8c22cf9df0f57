// IPv4 and IPv6 addresses written in plain-text tokens, recognised by
// shape alone: no value, digit count, leading zero or hex letter is ever
// tested, since the structural fingerprint only cares that an address
// stands there and how many groups it has. Used by the e-mail grammar (a
// domain literal between brackets) and by the URL authority (the host);
// no pass of its own. Matches are anchored at the start of a forward range
// and take a prefix of it. Every failure is "no match"; only the bracketed
// edit may leave a change behind when it fails (the brackets it erased),
// and its one caller has seen an address shape there first.
#pragma once

#include "libstructure/tree/NodeType.h"
#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace plain {
namespace ip_address {

// An IPv4 address over its four groups.
extern const NodeType V4;
// An IPv6 address over its groups; an empty group stands where "::" was.
extern const NodeType V6;
// One group, its characters as text; no children.
extern const NodeType GROUP;

// One or more ALPHA or DIGIT tokens, as many as follow.
class Alnum {
public:
    tree::Result operator()(const tree::Range& range) const;
};

namespace match_impl {

// DIGIT "." DIGIT "." DIGIT "." DIGIT.
class Ipv4 {
public:
    tree::Result operator()(const tree::Range& range) const;
};

// The longest run of ALPHA, DIGIT and ":" tokens, when it holds at least
// two ":" tokens.
class Ipv6 {
public:
    tree::Result operator()(const tree::Range& range) const;
};

} // namespace match_impl

namespace edit_impl {

// The seven tokens become one V4 node over four GROUP nodes.
class Ipv4 {
public:
    tree::Result operator()(const tree::Range& range) const;
};

// The run becomes one V6 node: letters and digits joined into groups, "::"
// an empty group, a lone ":" dropped.
class Ipv6 {
public:
    tree::Result operator()(const tree::Range& range) const;
};

// Ipv4, else Ipv6.
class Edit {
public:
    tree::Result operator()(const tree::Range& range) const;
};

// A domain literal: the leading "[" and a final "]" (when there is one)
// are erased, then Edit on what remains.
class Bracketed {
public:
    tree::Result operator()(const tree::Range& range) const;
};

} // namespace edit_impl

inline constexpr match_impl::Ipv4 matchIpv4{};
inline constexpr match_impl::Ipv6 matchIpv6{};
inline constexpr edit_impl::Edit edit{};

} // namespace ip_address
} // namespace plain
} // namespace structure
} // namespace tamrix
