// A regular expression between slashes, "\\/" standing for "/" and every
// other backslash pair kept, compiled without options once read. Failures:
// MatchFailed "/" (no opening or closing slash) and "regular expression" (a
// byte outside 0x20 to 0xFE); ParseFailed "Premature EOF" after a final
// backslash; base::InvalidRegexPattern for a pattern the library refuses.
#pragma once

#include "libio/InputShim.h"
#include "libbase/Regex.h"

namespace tamrix {
namespace config {
namespace input_shims {

class regex : public io::input_shim {
public:
    explicit regex(base::Regex& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    base::Regex& m_target;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
