#include "liblog/posix/Syslog.h"

#include "libdebug/Assert.h"

#include <mutex>

#include <syslog.h>

namespace tamrix {
namespace log {

namespace {

SyslogConfig withIdent(const std::string& ident)
{
    SyslogConfig config;
    config.ident = ident;
    return config;
}

int facilityCode(SyslogFacility facility)
{
    switch (facility) {
    case FACILITY_DAEMON: return LOG_DAEMON;
    case FACILITY_FTP: return LOG_FTP;
    case FACILITY_AUTHPRIV: return LOG_AUTHPRIV;
    case FACILITY_UUCP: return LOG_UUCP;
    case FACILITY_KERN: return LOG_KERN;
    case FACILITY_USER: return LOG_USER;
    case FACILITY_LPR: return LOG_LPR;
    case FACILITY_MAIL: return LOG_MAIL;
    case FACILITY_NEWS: return LOG_NEWS;
    case FACILITY_SYSLOG: return LOG_SYSLOG;
    case FACILITY_LOCAL0: return LOG_LOCAL0;
    case FACILITY_LOCAL1: return LOG_LOCAL1;
    case FACILITY_LOCAL2: return LOG_LOCAL2;
    case FACILITY_LOCAL3: return LOG_LOCAL3;
    case FACILITY_LOCAL4: return LOG_LOCAL4;
    case FACILITY_LOCAL5: return LOG_LOCAL5;
    case FACILITY_LOCAL6: return LOG_LOCAL6;
    case FACILITY_LOCAL7: return LOG_LOCAL7;
    }
    TAMRIX_FAIL("invalid syslog facility");
}

int priority(levels::Level level)
{
    if (level < levels::DEBUG || level > levels::EMERGENCY)
        TAMRIX_FAIL("invalid loglevel");
    return levels::EMERGENCY - level;
}

// The ident the system-log connection was last opened with: the C library
// keeps only the pointer, so the text is held here for as long as the
// connection may use it, also after its sink is gone. Never destroyed, as
// messages may still be written while the process exits.
struct OpenConnection {
    std::mutex mutex;
    base::SharedPtr<const std::string> ident; // guarded by mutex
};

OpenConnection& openConnection()
{
    static OpenConnection* const connection = new OpenConnection;
    return *connection;
}

} // namespace

Syslog::Syslog(const SyslogConfig& config)
    : Sink(config), m_config(config), m_ident(base::make_shared<const std::string>(config.ident))
{
}

Syslog::Syslog(const std::string& ident) : Syslog(withIdent(ident)) {}

Syslog::~Syslog()
{
    // A connection left open keeps pointing at the ident, so the text must
    // stay for the rest of the process; closelog() forgets it.
    if (m_config.keepOpen & 1)
        return;
    OpenConnection& connection = openConnection();
    std::lock_guard<std::mutex> lock(connection.mutex);
    closelog();
    connection.ident.reset();
}

void Syslog::check() {}

void Syslog::write(levels::Level level, const std::string& text)
{
    const int facility = facilityCode(m_config.facility);
    const int prio = priority(level);
    OpenConnection& connection = openConnection();
    std::lock_guard<std::mutex> lock(connection.mutex);
    openlog(m_ident->c_str(), LOG_PID | LOG_CONS, facility);
    connection.ident = m_ident;
    // The facility goes with the priority as well: openlog() ignores the
    // kernel facility (code 0).
    syslog(facility | prio, "%s", text.c_str());
}

} // namespace log
} // namespace tamrix
