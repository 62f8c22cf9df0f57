/*
 * Maps each daemon SMTP error reason to its SNMP textual-convention number and wraps it with
 * integer() as an INTEGER cell for the error table. Each case names its TC constant rather than
 * adding one to the reason, so the published number does not depend on the numeric values of the
 * daemon's enumeration. The switch has no default, so any value without a case falls past it to
 * the assertion at the end. The header's TYPE declares the cell type this encoder produces, and
 * the encoder holds no state, so one instance can serve every row.
 */
#include "snmp/SmtpErrorReasonEncoder.h"

#include "libdebug/Assert.h"
#include "snmp/IntegerValue.h"
#include "snmp/SmtpErrorReasonTc.h"

namespace tamrix {
namespace sorvane {
namespace snmp {

// Example: REASON_SYNTAX gives integer(TC_REASON_SYNTAX), which is 2. A reason added to the
// daemon's enumeration without a case here reaches the failure below.
tamrix::snmp::data::Value SmtpErrorReasonEncoder::operator()(const mgmt::SmtpErrorReason& reason) const
{
    // With no default case, a value outside the listed reasons leaves the switch instead of being
    // mapped to some number.
    switch (reason) {
    case mgmt::REASON_ACCESS_LIST:
        return integer(TC_REASON_ACCESS_LIST);
    case mgmt::REASON_SYNTAX:
        return integer(TC_REASON_SYNTAX);
    case mgmt::REASON_CALLOUT:
        return integer(TC_REASON_CALLOUT);
    case mgmt::REASON_RELAY:
        return integer(TC_REASON_RELAY);
    case mgmt::REASON_TLS_REQUIRED:
        return integer(TC_REASON_TLS_REQUIRED);
    case mgmt::REASON_TLS_VERIFICATION:
        return integer(TC_REASON_TLS_VERIFICATION);
    case mgmt::REASON_AUTH_REQUIRED:
        return integer(TC_REASON_AUTH_REQUIRED);
    case mgmt::REASON_AUTH_FAILED:
        return integer(TC_REASON_AUTH_FAILED);
    case mgmt::REASON_DNSBL:
        return integer(TC_REASON_DNSBL);
    case mgmt::REASON_BATV:
        return integer(TC_REASON_BATV);
    case mgmt::REASON_GUARDLINE_INVALID:
        return integer(TC_REASON_GUARDLINE_INVALID);
    case mgmt::REASON_GUARDLINE_THROTTLED:
        return integer(TC_REASON_GUARDLINE_THROTTLED);
    case mgmt::REASON_GUARDLINE_BLACKLISTED:
        return integer(TC_REASON_GUARDLINE_BLACKLISTED);
    case mgmt::REASON_GUARDLINE_GREYLISTED:
        return integer(TC_REASON_GUARDLINE_GREYLISTED);
    case mgmt::REASON_GUARDLINE_HIGHLOAD:
        return integer(TC_REASON_GUARDLINE_HIGHLOAD);
    case mgmt::REASON_SPF:
        return integer(TC_REASON_SPF);
    case mgmt::REASON_BLACKLIST_IP:
        return integer(TC_REASON_BLACKLIST_IP);
    case mgmt::REASON_BLACKLIST_SENDER:
        return integer(TC_REASON_BLACKLIST_SENDER);
    }
    // Reached only when no case matched, such as for an integer cast into the enumeration that
    // names no reason.
    TAMRIX_FAIL("invalid SMTP error reason");
}

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
