/*
 * Reads the <logging> section through section_shim, which hands each line's keyword to
 * parseCommand and each block name to parseSubsection. Names that these two do not know go back to
 * section_shim. Each sink line is read into a local sink and appended only after value_line has
 * succeeded, so a failed line adds nothing. Blocks are read by their own shims, wrapped in commit
 * and labelled with their tag for error messages.
 */
#include "libconfig/LoggingSection.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libconfig/Filelog.h"
#include "libconfig/MessagesSection.h"
#include "libconfig/QuotedString.h"
#include "libconfig/Systemlog.h"
#include "libconfig/ValueLine.h"

namespace tamrix {
namespace config {
namespace input_shims {

namespace shims = io::input_shims;

logging_section::logging_section(log::LogConfig& target, const log::SyslogConfig& syslogDefaults)
    : section_shim("logging"), m_target(target), m_syslogDefaults(syslogDefaults)
{
}

logging_section::~logging_section() = default;

void logging_section::parseCommand(const std::string& keyword, io::InputStream& stream) const
{
    log::Config& config = m_target.config;
    if (keyword == "filelog") {
        log::FileConfig sink;
        stream >> value_line(filelog(sink), "FileLog");
        config.files.push_back(sink);
    } else if (keyword == "consolelog") {
        log::FileConfig sink;
        stream >> value_line(consolelog(sink), "ConsoleLog");
        config.files.push_back(sink);
    } else if (keyword == "errorlog") {
        log::ErrorConfig sink;
        stream >> value_line(errorlog(sink), "ErrorLog");
        config.errors.push_back(sink);
    } else if (keyword == "syslog") {
        // Each syslog line starts from a fresh copy of the defaults, so nothing that one line sets
        // carries over to the next.
        log::SyslogConfig sink = m_syslogDefaults;
        stream >> value_line(systemlog(sink), "SysLog");
        config.syslogs.push_back(sink);
    } else if (keyword == "defaulttimestamp") {
        std::string format;
        stream >> value_line(quoted_string(format), "DefaultTimestamp");
        // The format is assigned only after the whole line has been read; a later line replaces an
        // earlier one.
        config.timestampFormat = format;
    } else {
        section_shim::parseCommand(keyword, stream);
    }
}

void logging_section::parseSubsection(const std::string& name, io::InputStream& stream) const
{
    if (name == "messages") {
        const messages_section block(m_target.messages);
        stream >> shims::verbose(shims::commit(block), "<Messages>");
    } else if (name == "sections") {
        const logsections_section block(m_target.sections);
        stream >> shims::verbose(shims::commit(block), "<Sections>");
    } else {
        section_shim::parseSubsection(name, stream);
    }
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
