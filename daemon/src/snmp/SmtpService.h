// The columns of smtpServiceIn and smtpServiceOut, one row per service
// address: the address (type, octets, port), then mails (total,
// increases, last change) and recipients (total, increases) as Counter32
// and bytes (total, increases) as Counter64.
#pragma once

#include "libmgmt/snmp/RowConverter.h"
#include "libnet/SocketAddress.h"
#include "mgmt/SmtpServiceInfo.h"

#include <utility>

namespace tamrix {
namespace sorvane {
namespace snmp {

class SmtpService
    : public tamrix::mgmt::snmp::RowConverter<std::pair<const net::SocketAddress, mgmt::SmtpServiceInfo>> {
public:
    SmtpService();
};

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
