// Wraps every socket of an outbound pool so that the relay's service
// record counts it as an open connection for as long as it lives.
#pragma once

#include "libnet/SocketDecorator.h"

namespace tamrix {
namespace sorvane {
namespace mgmt {
class MgmtModule;
}
namespace smtpout {

class SocketDecorator : public net::SocketDecorator {
public:
    explicit SocketDecorator(mgmt::MgmtModule& mgmt) : m_mgmt(mgmt) {}

    // net::SocketDecorator
    base::SharedPtr<net::Socket> apply(base::SharedPtr<net::Socket> socket) override;

private:
    mgmt::MgmtModule& m_mgmt;
};

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
