/*
 * Reads the daemon start keywords of a section into the DaemonConfig it was given. Each value is
 * parsed by value_line, which takes the keyword's display name for its errors.
 */
#include "libconfig/DaemonSection.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libconfig/Boolean.h"
#include "libconfig/QuotedPath.h"
#include "libconfig/Userid.h"
#include "libconfig/ValueLine.h"

namespace tamrix {
namespace config {
namespace input_shims {

daemon_section::daemon_section(util::DaemonConfig& config, const std::string& name)
    : section_shim(name), m_config(config)
{
}

daemon_section::~daemon_section() = default;

// Keywords are compared in lowercase. Each branch overwrites its fields, so a second "pidfile"
// line replaces the first.
void daemon_section::parseCommand(const std::string& keyword, io::InputStream& stream) const
{
    if (keyword == "changeroot") {
        stream >> value_line(quoted_path(m_config.chrootDirectory), "Changeroot");
    } else if (keyword == "workingdirectory") {
        stream >> value_line(quoted_path(m_config.workingDirectory), "WorkingDirectory");
    } else if (keyword == "pidfile") {
        stream >> value_line(quoted_path(m_config.pidFile), "Pidfile");
    } else if (keyword == "userid") {
        stream >> value_line(userid(m_config.userId.user, m_config.userId.group), "UserId");
    } else if (keyword == "daemonize") {
        stream >> value_line(boolean(m_config.daemonize), "Daemonize");
    } else {
        // Any keyword not matched above is handled by the base class.
        section_shim::parseCommand(keyword, stream);
    }
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
