// The <logging> section: "filelog", "consolelog", "errorlog" and "syslog"
// lines each append one sink to the log configuration, in line order (a
// syslog sink starts from the default syslog settings given here);
// "defaulttimestamp" sets the default timestamp format; the <messages> and
// <sections> blocks replace texts and ranges of entries the caller
// registered before the parse. Errors carry the keyword ("FileLog: ...") or
// the block ("<Messages>: ...").
#pragma once

#include "libio/InputShim.h"
#include "libconfig/SectionShim.h"
#include "liblog/LogConfig.h"
#include "liblog/SyslogConfig.h"

namespace tamrix {
namespace config {
namespace input_shims {

class logging_section : public section_shim {
public:
    logging_section(log::LogConfig& target, const log::SyslogConfig& syslogDefaults);
    ~logging_section() override;

    void parseSubsection(const std::string& name, io::InputStream& stream) const override;
    void parseCommand(const std::string& keyword, io::InputStream& stream) const override;

private:
    log::LogConfig& m_target;
    log::SyslogConfig m_syslogDefaults;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
