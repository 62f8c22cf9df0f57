// The SNMP numbers of an inbound SMTP error's reason: the daemon's number
// plus one, so that no value is 0.
#pragma once

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace snmp {

enum SmtpErrorReasonTc : int32_t {
    TC_REASON_ACCESS_LIST = 1,
    TC_REASON_SYNTAX = 2,
    TC_REASON_CALLOUT = 3,
    TC_REASON_RELAY = 4,
    TC_REASON_TLS_REQUIRED = 5,
    TC_REASON_TLS_VERIFICATION = 6,
    TC_REASON_AUTH_REQUIRED = 7,
    TC_REASON_AUTH_FAILED = 8,
    TC_REASON_DNSBL = 9,
    TC_REASON_BATV = 10,
    TC_REASON_GUARDLINE_INVALID = 11,
    TC_REASON_GUARDLINE_THROTTLED = 12,
    TC_REASON_GUARDLINE_BLACKLISTED = 13,
    TC_REASON_GUARDLINE_GREYLISTED = 14,
    TC_REASON_GUARDLINE_HIGHLOAD = 15,
    TC_REASON_SPF = 16,
    TC_REASON_BLACKLIST_IP = 17,
    TC_REASON_BLACKLIST_SENDER = 18,
};

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
