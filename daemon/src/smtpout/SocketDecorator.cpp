/*
 * Wraps each outbound socket in a management SocketWrapper together with a new service record for
 * the socket's peer address.
 */
#include "smtpout/SocketDecorator.h"

#include "libnet/Socket.h"
#include "mgmt/MgmtModule.h"
#include "mgmt/SmtpServiceRecord.h"
#include "mgmt/SocketWrapper.h"

namespace tamrix {
namespace sorvane {
namespace smtpout {

base::SharedPtr<net::Socket> SocketDecorator::apply(base::SharedPtr<net::Socket> socket)
{
    return base::make_shared<mgmt::SocketWrapper>(socket, m_mgmt.createServiceOut(socket->peerAddress()));
}

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
