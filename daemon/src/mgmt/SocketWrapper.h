// A socket decorator that keeps a service's open-connection gauge: it
// counts one connection from the end of its construction to the start of
// its destruction, whatever happens to the wrapped socket meanwhile. Every
// socket operation is forwarded unchanged. Given the socket and the record
// of the service it belongs to (shared; a null record counts nothing).
// A failing update in the constructor destroys what was built and reaches
// the caller with the gauge unchanged; one in the destructor is dropped
// (the gauge then stays one too high).
#pragma once

#include "libbase/SharedPtr.h"
#include "libnet/Socket.h"
#include "libnet/SocketWrapper.h"
#include "mgmt/ServiceRecord.h"

namespace tamrix {
namespace sorvane {
namespace mgmt {

class SocketWrapper : public net::SocketWrapper {
public:
    SocketWrapper(base::SharedPtr<net::Socket> socket, base::SharedPtr<ServiceRecord> service);
    ~SocketWrapper() override;

private:
    base::SharedPtr<ServiceRecord> m_service;
};

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
