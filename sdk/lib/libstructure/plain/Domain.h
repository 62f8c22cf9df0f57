// Dotted host names written in plain-text tokens: one LABEL node per label,
// the last one marked as a known top-level domain or a local name where it
// is one, so that the structural fingerprint sees how many labels a host
// has and what it ends in. Used by the e-mail grammar (the domain part)
// and the URL authority (the host); no pass of its own. Everything is
// anchored at the start of a forward range. Only the first token of the
// last label is looked at, so the tokens after a top-level or local name
// (com2, co-op, localhost-1) stay after the DOMAIN node: fingerprints
// taken elsewhere depend on that shape. Every failure is "no match", made
// before any change.
#pragma once

#include "libstructure/tree/NodeType.h"
#include "libstructure/tree/Range.h"

#include <set>
#include <string>

namespace tamrix {
namespace structure {
namespace plain {
namespace domain {

// A whole name over its labels.
extern const NodeType DOMAIN;
// One label over its tokens after the leaf step.
extern const NodeType LABEL;
// A last label that is a known top-level domain: its first token, retyped,
// its text kept as written.
extern const NodeType TOPLEVEL;
// localhost, local or localdomain: no text, no children.
extern const NodeType LOCAL;

namespace top_level_domain {

// Upper case. The "XN--" names can never be found (no token mixes letters
// and hyphens), yet they stay: the set is part of what a fingerprint means.
extern const std::set<std::string> domains;

} // namespace top_level_domain

// One or more ALPHA, DIGIT, "-" or "_" tokens, then any number of groups
// of "." and such tokens; a trailing "." is not taken.
class DottedName {
public:
    tree::Result operator()(const tree::Range& range) const;
};

// The dotted name at the start of the range becomes one DOMAIN node.
class Edit {
public:
    tree::Result operator()(const tree::Range& range) const;
};

inline constexpr DottedName match{};
inline constexpr Edit edit{};

} // namespace domain
} // namespace plain
} // namespace structure
} // namespace tamrix
