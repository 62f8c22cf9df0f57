// A log level name in any case ("debug" to "emergency"); no letters or an
// unknown word is MatchFailed "log level".
#pragma once

#include "libio/InputShim.h"
#include "liblog/Level.h"

namespace tamrix {
namespace config {
namespace input_shims {

class loglevel : public io::input_shim {
public:
    explicit loglevel(log::levels::Level& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    log::levels::Level& m_target;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
