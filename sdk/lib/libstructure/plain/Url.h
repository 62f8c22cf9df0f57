// URLs written in plain-text tokens: found either by an explicit prefix
// (a scheme and "://", "www." or "mailto:") or as a bare name ending in
// "com", "net" or "org", and rewritten into one URL node over the scheme,
// the authority (user, host, port), the path's segments, the query's
// variables and the fragment. The exact shape is what the structural
// fingerprint hashes, so odd shapes stay as they are: a prefix followed by
// a blank turns prefix finding off for the rest of the range, WWW and COM
// are no URL, the user part runs to the first "@" anywhere in the match.
//
// filter is the pass: Transform<find_impl::Find, edit_impl::Edit> in
// effect, but it keeps, between its steps over one run of siblings, where
// the first prefix lies (or that none lies ahead) and reads each
// blank-free run once for its "@", so that a long text costs linear time
// rather than a search of the whole rest per URL found. Nothing here
// fails: a range without a URL is left as it is.
#pragma once

#include "libstructure/tree/NodeType.h"
#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace plain {
namespace url {

extern const NodeType URL;
extern const NodeType SCHEME;
extern const NodeType USER;
extern const NodeType PORT;
extern const NodeType PATH;
extern const NodeType SEGMENT;
extern const NodeType QUERY;
extern const NodeType VARIABLE;
extern const NodeType FRAGMENT;

namespace find_impl {

// One node that is neither a BREAK nor a BLANK.
class Nospace {
public:
    tree::Result operator()(const tree::Range& range) const;
};

// The next URL of a range, each step searching the whole of it again: the
// plain form of what filter finds, kept to test filter against.
class Find {
public:
    tree::Result operator()(const tree::Range& range) const;
};

} // namespace find_impl

namespace match_impl {

// User part (to the first "@" of the range), host, port; changes nothing.
class Authority {
public:
    tree::Result operator()(const tree::Range& range) const;
};

} // namespace match_impl

namespace edit_impl {

// The authority at the start of a forward range rewritten into its USER,
// host and PORT nodes; answers their span.
class Authority {
public:
    tree::Result operator()(const tree::Range& range) const;
};

// Rewrites exactly a match of Find; answers the URL node. Always matches.
class Edit {
public:
    tree::Result operator()(const tree::Range& range) const;
};

} // namespace edit_impl

// The URL pass over a forward range and the subtrees of the nodes between
// its URLs; answers the range as it now stands.
class Filter {
public:
    tree::Result operator()(const tree::Range& range) const;
};

inline constexpr find_impl::Find find{};
inline constexpr edit_impl::Edit edit{};
inline constexpr Filter filter{};

} // namespace url
} // namespace plain
} // namespace structure
} // namespace tamrix
