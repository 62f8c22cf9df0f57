// A range of log levels: a level, a level and "-", "-" and a level, two
// levels joined by "-" (either order), or "-" alone; a missing bound is
// DEBUG or EMERGENCY. Failures: those of loglevel.
#pragma once

#include "libio/InputShim.h"
#include "liblog/Range.h"

namespace tamrix {
namespace config {
namespace input_shims {

class logrange : public io::input_shim {
public:
    explicit logrange(log::Range& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    log::Range& m_target;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
