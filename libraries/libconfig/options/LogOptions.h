// The "Logging options" group of the command line: -E/--log-stderr RANGE,
// -F/--log-file RANGE:FILE (repeatable), -L/--log-syslog RANGE[:FACILITY]
// and -O/--log-console RANGE, plus the help's explanations of the level and
// facility names. Given the parser to register on and the default syslog
// settings; evaluate() appends the sinks of the options given to a log
// configuration, after those already there. Bad arguments are the parser's
// command-line errors.
#pragma once

#include "libconfig/options/LogOptionShims.h"
#include "liblog/LogConfig.h"
#include "libutil/ListOption.h"
#include "libutil/ShimOption.h"

namespace tamrix {
namespace util {
class Getopt;
}
namespace config {
namespace options {

class LogOptions {
public:
    typedef util::ShimOption<log::FileConfig, filelog_option> FileOption;

    LogOptions(util::Getopt& getopt, const log::SyslogConfig& defaultSyslog);
    LogOptions(const LogOptions&) = delete;
    LogOptions& operator=(const LogOptions&) = delete;

    void evaluate(log::LogConfig& config) const;

private:
    util::ListOption<FileOption, log::FileConfig> m_files;
    util::ShimOption<log::ErrorConfig, errorlog_option> m_stderr;
    util::ShimOption<log::SyslogConfig, systemlog_option> m_syslog;
    util::ShimOption<log::FileConfig, consolelog_option> m_console;
};

} // namespace options
} // namespace config
} // namespace tamrix
