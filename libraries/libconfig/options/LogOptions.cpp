/*
 * Registers the logging options together with the help's level and facility explanations, then
 * turns the options given into log sinks. Each option parses its argument with a shim from
 * LogOptionShims into a sink configuration. evaluate() appends the stderr, file, syslog and
 * console sinks, in that order, to the lists already in the configuration. Sinks from the command
 * line are therefore added to those from the configuration file, never put in their place.
 */
#include "libconfig/options/LogOptions.h"

#include "libutil/Getopt.h"

namespace tamrix {
namespace config {
namespace options {

namespace {

const char* const LEVELS_EXPLANATION = "Log priorities (case-insensitive):\n\n"
                                       "  EMERGENCY - system is unusable\n"
                                       "  ALERT     - action must be taken immediately\n"
                                       "  CRITICAL  - critical conditions\n"
                                       "  ERROR     - error conditions\n"
                                       "  WARNING   - warning conditions\n"
                                       "  NOTICE    - normal, but significant condition\n"
                                       "  INFO      - informational message\n"
                                       "  DEBUG     - debug-level message";

const char* const FACILITIES_EXPLANATION = "Syslog log facilities:\n\n"
                                           "  AUTHPRIV, CRON, DAEMON, FTP, KERN, LOCAL0-7,\n"
                                           "  LPR, MAIL, NEWS, SYSLOG, USER, UUCP\n\n"
                                           "  For more information: see syslog(3)";

} // namespace

// m_files starts empty and gathers one FileConfig per -F option. The other options start from
// default configs, and syslog from the one the caller gives.
LogOptions::LogOptions(util::Getopt& getopt, const log::SyslogConfig& defaultSyslog)
    : m_files(util::OptionHelp("log file and log level range (+)", "FROM|FROM-TO:FILE")),
      m_stderr(util::OptionHelp("log level range for standard error", "FROM|FROM-TO"), log::ErrorConfig()),
      m_syslog(util::OptionHelp("log level range for syslog(2)", "FROM|FROM-TO:FACILITY"), defaultSyslog),
      m_console(util::OptionHelp("log level range for the console", "FROM|FROM-TO"), log::FileConfig())
{
    util::Getopt::Section& section = getopt.getSection("Logging options");
    section.add(m_stderr, "log-stderr", 'E');
    section.add(m_files, "log-file", 'F');
    section.add(m_syslog, "log-syslog", 'L');
    section.add(m_console, "log-console", 'O');
    // The explanations are added to the parser as a whole, not to this section.
    getopt.addExplanation(LEVELS_EXPLANATION);
    getopt.addExplanation(FACILITIES_EXPLANATION);
}

void LogOptions::evaluate(log::LogConfig& config) const
{
    log::Config& sinks = config.config;
    if (m_stderr.isSet())
        sinks.errors.push_back(m_stderr.value());
    // The file list needs no isSet check, since an empty list appends nothing.
    for (const log::FileConfig& file : m_files.value())
        sinks.files.push_back(file);
    if (m_syslog.isSet())
        sinks.syslogs.push_back(m_syslog.value());
    // The console sink goes into the file list, after any -F files.
    if (m_console.isSet())
        sinks.files.push_back(m_console.value());
}

} // namespace options
} // namespace config
} // namespace tamrix
