// Why an inbound SMTP command or connection was refused, as the inbound
// checks report it; part of the key of the SMTP error statistics.
#pragma once

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace mgmt {

enum SmtpErrorReason : int32_t {
    REASON_ACCESS_LIST = 0,
    REASON_SYNTAX = 1,
    REASON_CALLOUT = 2,
    REASON_RELAY = 3,
    REASON_TLS_REQUIRED = 4,
    REASON_TLS_VERIFICATION = 5,
    REASON_AUTH_REQUIRED = 6,
    REASON_AUTH_FAILED = 7,
    REASON_DNSBL = 8,
    REASON_BATV = 9,
    REASON_GUARDLINE_INVALID = 10,
    REASON_GUARDLINE_THROTTLED = 11,
    REASON_GUARDLINE_BLACKLISTED = 12,
    REASON_GUARDLINE_GREYLISTED = 13,
    REASON_GUARDLINE_HIGHLOAD = 14,
    REASON_SPF = 15,
    REASON_BLACKLIST_IP = 16,
    REASON_BLACKLIST_SENDER = 17,
};

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
