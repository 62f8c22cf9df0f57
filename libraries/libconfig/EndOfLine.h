// The end of a configuration line: optional blanks, then the end of input
// or an optional "#" comment, carriage returns and one line feed, then every
// blank or comment-only line after it. Failure is MatchFailed "newline".
// The following lines are read one by one without recursion, so any number
// of blank lines costs no stack. `eol` is the shared instance.
#pragma once

#include "libio/InputShim.h"

namespace tamrix {
namespace config {
namespace input_shims {

class end_of_line : public io::input_shim {
public:
    void parse(io::InputStream& stream) const override;
};

extern const end_of_line eol;

} // namespace input_shims
} // namespace config
} // namespace tamrix
