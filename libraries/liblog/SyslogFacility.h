// The system-log facilities a syslog sink can write under, and their names
// for configuration ("DAEMON", "MAIL", "LOCAL0" ...). Value 4 has no name
// and no facility. toSyslogFacility() of an unknown name throws
// debug::InvalidArgumentException "unknown syslog facility: <NAME>".
#pragma once

#include <string>

namespace tamrix {
namespace log {

enum SyslogFacility {
    FACILITY_DAEMON = 0,
    FACILITY_FTP = 1,
    FACILITY_AUTHPRIV = 2,
    FACILITY_UUCP = 3,
    // 4 is unused.
    FACILITY_KERN = 5,
    FACILITY_USER = 6,
    FACILITY_LPR = 7,
    FACILITY_MAIL = 8,
    FACILITY_NEWS = 9,
    FACILITY_SYSLOG = 10,
    FACILITY_LOCAL0 = 11,
    FACILITY_LOCAL1 = 12,
    FACILITY_LOCAL2 = 13,
    FACILITY_LOCAL3 = 14,
    FACILITY_LOCAL4 = 15,
    FACILITY_LOCAL5 = 16,
    FACILITY_LOCAL6 = 17,
    FACILITY_LOCAL7 = 18,
};

// Any case; compared after upper-casing.
SyslogFacility toSyslogFacility(const std::string& name);

} // namespace log
} // namespace tamrix
