// The record of a service that speaks SMTP: a ServiceRecord whose entry is
// marked SMTP, plus the SMTP traffic entry in "smtpServiceIn" or
// "smtpServiceOut" by direction. Given the Monitor, the address and the
// direction; both entries exist from construction on and outlive the
// record. Fails as ServiceRecord.
#pragma once

#include "libbase/SharedPtr.h"
#include "libmgmt/Monitor.h"
#include "libnet/SocketAddress.h"
#include "mgmt/Direction.h"
#include "mgmt/ServiceRecord.h"
#include "mgmt/SmtpServiceInfo.h"

namespace tamrix {
namespace sorvane {
namespace mgmt {

class SmtpServiceRecord : public ServiceRecord {
public:
    SmtpServiceRecord(tamrix::mgmt::Monitor& monitor, const net::SocketAddress& address,
                      Direction direction);
    ~SmtpServiceRecord() override;

    base::SharedPtr<SmtpServiceInfo> smtpInfo() const;
};

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
