#include "libnet/SocketFactoryWrapper.h"

#include "libbase/Timeout.h"
#include "libdebug/Assert.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"

namespace tamrix {
namespace net {

namespace {

// The wait of another factory. It is protected in SocketFactory; naming the
// accessor through a derived class makes it reachable for any factory.
struct WaitAccess : SocketFactory {
    static Wait& of(const base::SharedPtr<SocketFactory>& factory)
    {
        TAMRIX_ASSERT(!factory.empty());
        Wait& (SocketFactory::*accessor)() const = &WaitAccess::wait;
        return ((*factory).*accessor)();
    }
};

} // namespace

SocketFactoryWrapper::SocketFactoryWrapper(base::SharedPtr<SocketFactory> factory)
    : SocketFactory(WaitAccess::of(factory)), m_factory(factory)
{
}

SocketFactoryWrapper::SocketFactoryWrapper(SocketFactory& factory)
    : SocketFactoryWrapper(base::fake_shared(factory))
{
}

SocketFactoryWrapper::~SocketFactoryWrapper() = default;

base::SharedPtr<Socket> SocketFactoryWrapper::open(const SocketAddress& remote, const SocketAddress& local,
                                                   const base::Timeout& connectTimeout)
{
    return m_factory->open(remote, local, connectTimeout);
}

base::SharedPtr<Socket> SocketFactoryWrapper::clone(base::SharedPtr<const Socket> other)
{
    return m_factory->clone(other);
}

std::pair<base::SharedPtr<Socket>, base::SharedPtr<Socket>> SocketFactoryWrapper::socketpair()
{
    return m_factory->socketpair();
}

} // namespace net
} // namespace tamrix
