// Words that mix letters and digits (a product code, a ticket number, a
// generated name): any run of adjacent ALPHA and DIGIT tokens holding at
// least one of each, starting at a range's first node and never looking
// before it. Match finds the longest such word, Edit replaces what it is
// given by one childless ALNUM node without text; used together as
// Compose<alnum::Match, alnum::Edit>. Nothing fails: a range that does not
// start a mixed word is no match and stays as it is.
#pragma once

#include "libstructure/tree/NodeType.h"
#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace plain {

// A mixed word, reduced to its kind.
extern const NodeType ALNUM;

namespace alnum {

class Match {
public:
    tree::Result operator()(const tree::Range& range) const;
};

class Edit {
public:
    tree::Result operator()(const tree::Range& range) const;
};

inline constexpr Match match{};
inline constexpr Edit edit{};

} // namespace alnum
} // namespace plain
} // namespace structure
} // namespace tamrix
