// A syslog facility name in any case ("daemon", "mail", "local0" ...). No
// word is MatchFailed "syslog facility", an unknown one MatchFailed "log
// facility".
#pragma once

#include "libio/InputShim.h"
#include "liblog/SyslogFacility.h"

namespace tamrix {
namespace config {
namespace input_shims {

class syslog_facility : public io::input_shim {
public:
    explicit syslog_facility(log::SyslogFacility& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    log::SyslogFacility& m_target;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
