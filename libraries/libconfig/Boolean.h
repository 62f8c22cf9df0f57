// A switch: "1", "true", "on", "yes" for true and "0", "false", "off", "no"
// for false, words in any case; reset to false first. Anything else is
// MatchFailed "boolean".
#pragma once

#include "libio/InputShim.h"

namespace tamrix {
namespace config {
namespace input_shims {

class boolean : public io::input_shim {
public:
    explicit boolean(bool& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    bool& m_target;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
