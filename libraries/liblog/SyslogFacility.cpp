/*
 * Maps configuration names to syslog facilities by a linear search of a fixed table, after
 * upper-casing the input.
 */
#include "liblog/SyslogFacility.h"

#include "libbase/StringTools.h"
#include "libdebug/Exception.h"

namespace tamrix {
namespace log {

namespace {

// One row per named facility; the value 4 has no row, so no name yields it.
const struct {
    const char* name;
    SyslogFacility facility;
} FACILITIES[] = {
    {"DAEMON", FACILITY_DAEMON}, {"FTP", FACILITY_FTP},       {"AUTHPRIV", FACILITY_AUTHPRIV},
    {"UUCP", FACILITY_UUCP},     {"KERN", FACILITY_KERN},     {"USER", FACILITY_USER},
    {"LPR", FACILITY_LPR},       {"MAIL", FACILITY_MAIL},     {"NEWS", FACILITY_NEWS},
    {"SYSLOG", FACILITY_SYSLOG}, {"LOCAL0", FACILITY_LOCAL0}, {"LOCAL1", FACILITY_LOCAL1},
    {"LOCAL2", FACILITY_LOCAL2}, {"LOCAL3", FACILITY_LOCAL3}, {"LOCAL4", FACILITY_LOCAL4},
    {"LOCAL5", FACILITY_LOCAL5}, {"LOCAL6", FACILITY_LOCAL6}, {"LOCAL7", FACILITY_LOCAL7},
};

} // namespace

SyslogFacility toSyslogFacility(const std::string& name)
{
    const std::string upper = base::uppercase(name);
    for (const auto& entry : FACILITIES)
        if (upper == entry.name)
            return entry.facility;
    // The message shows the upper-cased name, so "mial" is reported as MIAL.
    throw debug::InvalidArgumentException("unknown syslog facility: " + upper, __FILE__, __LINE__);
}

} // namespace log
} // namespace tamrix
