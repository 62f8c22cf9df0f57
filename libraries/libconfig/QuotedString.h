// A double-quoted string on one logical line into the cleared target. The
// escapes \" \\ \n \r \t stand for their characters; a backslash at the end
// of a line (LF or CR... LF) continues the string on the next line, whose
// leading blanks and tabs are dropped. Every other byte, "#" and non-ASCII
// included, is taken as it is. Failures: MatchFailed "Quote" (no opening
// quote); ParseFailed "Premature EOF", "String not terminated" (a line
// break), "Missing EOL" (backslash and CR without LF), "Invalid escape
// sequence". Local files only: the string has no length bound.
#pragma once

#include "libio/InputShim.h"

#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

class quoted_string : public io::input_shim {
public:
    explicit quoted_string(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
