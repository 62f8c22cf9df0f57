// The columns of smtpErrorIn, one row per kind of inbound error: the
// service address (type, octets, port), the command (upper-case verb,
// empty when the error is tied to none), the reason, then the count
// (total, increases, last change) as Counter32.
#pragma once

#include "libmgmt/snmp/RowConverter.h"
#include "mgmt/SmtpErrorInfo.h"
#include "mgmt/SmtpErrorKey.h"

#include <utility>

namespace tamrix {
namespace sorvane {
namespace snmp {

class SmtpError : public tamrix::mgmt::snmp::RowConverter<std::pair<const mgmt::SmtpErrorKey, mgmt::SmtpErrorInfo>> {
public:
    SmtpError();
};

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
