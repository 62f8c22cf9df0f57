// Which token a byte of a text begins or continues, shared by the string
// and stream forms of the tokeniser so that both cut alike. Classes are
// those of the "C" locale whatever the host's locale: bytes 128 to 255 are
// OTHER. Nothing fails.
#pragma once

#include "libstructure/tree/NodeType.h"

namespace tamrix {
namespace structure {
namespace plain {
namespace impl {

// The type of the token that a byte (0 to 255) begins.
const NodeType& tokenType(int byte);
// Whether the byte continues a run of blanks, letters or digits; false for
// tokens of other types, which are one byte long (a break is handled by
// its reader).
bool continuesToken(const NodeType& type, int byte);

} // namespace impl
} // namespace plain
} // namespace structure
} // namespace tamrix
