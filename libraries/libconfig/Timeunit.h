// A time unit in seconds: "s" 1, "m" 60, "h" 3600, "d" 86400, lower case
// only; reset to 0 first. Anything else, "ms" included, is MatchFailed "s, m,
// h or d".
#pragma once

#include "libio/InputShim.h"
#include <cstdint>

namespace tamrix {
namespace config {
namespace input_shims {

class timeunit : public io::input_shim {
public:
    explicit timeunit(std::uint32_t& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::uint32_t& m_target;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
