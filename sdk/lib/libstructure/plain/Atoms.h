// The token layer of the plain-text grammar: the six token types of the
// tokeniser, their type matchers for HasType, and Atoms, which matches any
// token node. The matchers are address constants, so no static initialiser
// of another source file can find them unset; the types themselves are read
// only when a grammar runs. Nothing fails.
#pragma once

#include "libstructure/tree/NodeType.h"
#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace plain {

// Spaces and tabs.
extern const NodeType BLANK;
// ASCII letters.
extern const NodeType ALPHA;
// Digits 0 to 9.
extern const NodeType DIGIT;
// "\r\n", or a lone "\r" or "\n".
extern const NodeType BREAK;
// One ASCII punctuation byte.
extern const NodeType PUNCT;
// One byte of any other kind: controls, DEL, 128 to 255.
extern const NodeType OTHER;

inline constexpr const NodeType* blank = &BLANK;
inline constexpr const NodeType* alpha = &ALPHA;
inline constexpr const NodeType* digit = &DIGIT;
inline constexpr const NodeType* linebreak = &BREAK;
inline constexpr const NodeType* punct = &PUNCT;
inline constexpr const NodeType* other = &OTHER;

// The first node of a range when it is a token, of any of the six types.
class Atoms {
public:
    tree::Result operator()(const tree::Range& range) const;
};

inline constexpr Atoms atoms{};

} // namespace plain
} // namespace structure
} // namespace tamrix
