// Word helper shared by the policy grammars: a run of ASCII letters read
// and lower-cased (none gives an empty word).
#pragma once

#include "libio/InputShim.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

// The longest run of ASCII letters, lower-cased; empty when none is there.
std::string readLetters(io::InputStream& stream);

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
