#include "mgmt/SocketWrapper.h"

namespace tamrix {
namespace sorvane {
namespace mgmt {

SocketWrapper::SocketWrapper(base::SharedPtr<net::Socket> socket, base::SharedPtr<ServiceRecord> service)
    : net::SocketWrapper(socket), m_service(service)
{
    if (!m_service.empty())
        m_service->info()->connections.increment(1);
}

SocketWrapper::~SocketWrapper()
{
    try {
        if (!m_service.empty())
            m_service->info()->connections.decrement(1);
    } catch (...) {
        // The gauge stays one too high; a destructor cannot report it.
    }
}

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
