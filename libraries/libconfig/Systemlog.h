// The value of a syslog line: range, blanks, facility; committed as a whole.
// The target's other settings (identity, options) are left as they are.
#pragma once

#include "libio/InputShim.h"
#include "liblog/SyslogConfig.h"

namespace tamrix {
namespace config {
namespace input_shims {

class systemlog : public io::input_shim {
public:
    explicit systemlog(log::SyslogConfig& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    log::SyslogConfig& m_target;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
