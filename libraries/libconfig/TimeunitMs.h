// A time unit in milliseconds: "ms" 1, "s" 1000, "m" 60000, "h" 3600000,
// "d" 86400000, lower case only; reset to 0 first. Anything else is
// MatchFailed "ms, s, m, h or d".
#pragma once

#include "libio/InputShim.h"
#include <cstdint>

namespace tamrix {
namespace config {
namespace input_shims {

class timeunit_ms : public io::input_shim {
public:
    explicit timeunit_ms(std::uint32_t& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::uint32_t& m_target;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
