// The <logging> section of the daemon's configuration file: first the
// daemon's log sections and messages are registered in the log
// configuration (each with its catalogue default; a name registered before
// keeps its value), so that the section's <messages> and <sections> blocks
// can override them by name; then the generic logging section reads the
// sinks, with the daemon's system-log defaults (ident "sorvane", facility
// MAIL, the system log kept open). Errors are the generic section's.
#pragma once

#include "libio/InputShim.h"
#include "liblog/LogConfig.h"
#include "liblog/SyslogConfig.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

class logging_section_shim : public io::input_shim {
public:
    explicit logging_section_shim(log::LogConfig& config);
    ~logging_section_shim() override;

    void parse(io::InputStream& stream) const override;

    // Registers the daemon's names in the log configuration.
    static void registerNames(log::LogConfig& config);
    // The settings every syslog sink of the daemon starts from.
    static log::SyslogConfig syslogDefaults();

private:
    log::LogConfig& m_config;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
