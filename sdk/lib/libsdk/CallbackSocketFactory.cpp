/*
 * Builds sockets and listeners from the host's network callback table, which it copies and
 * requires to be complete. open converts the remote IPv4 address, calls connect with the time-out
 * in milliseconds and hands the handle to CallbackSocket::create. listen calls listen, asks
 * localaddress for the bound address and hands both to CallbackListener::create. socketpair
 * combines the two on the loopback address.
 */
#include "libsdk/CallbackSocketFactory.h"

#include "libbase/Timeout.h"
#include "libdebug/Assert.h"
#include "libnet/IpAddress.h"
#include "libnet/Listener.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"
#include "libsdk/CallbackListener.h"
#include "libsdk/CallbackSocket.h"
#include "libsdk/CallbackWait.h"
#include "libsdk/NetCallbackCall.h"

namespace tamrix {
namespace sdk {

CallbackSocketFactory::CallbackSocketFactory(const SvNetCallbacks_s& callbacks)
    : net::SocketFactory(CallbackWait::instance()), net::ListenerFactory(CallbackWait::instance()),
      m_interface(callbacks)
{
    TAMRIX_ASSERT(m_interface.connect != 0);
    TAMRIX_ASSERT(m_interface.read != 0);
    TAMRIX_ASSERT(m_interface.write != 0);
    TAMRIX_ASSERT(m_interface.close != 0);
    TAMRIX_ASSERT(m_interface.listen != 0);
    TAMRIX_ASSERT(m_interface.accept != 0);
    TAMRIX_ASSERT(m_interface.localaddress != 0);
}

CallbackSocketFactory::~CallbackSocketFactory() = default;

base::SharedPtr<net::Socket> CallbackSocketFactory::open(const net::SocketAddress& remote,
                                                         const net::SocketAddress& local,
                                                         const base::Timeout& connectTimeout)
{
    const std::uint32_t ip = callbackIp(remote);
    NetCallbackCall call;
    void* handle =
        m_interface.connect(ip, remote.port(), callbackMilliseconds(&connectTimeout), &call.error, call.message);
    // connect may return a handle together with an error code; that handle is closed here because
    // the check below throws and nothing else would release it.
    if (handle != nullptr && call.error != SV_NET_OK)
        closeCallbackHandle(m_interface.close, handle);
    call.check(handle == nullptr);
    return CallbackSocket::create(handle, m_interface, remote, local);
}

base::SharedPtr<net::Socket> CallbackSocketFactory::clone(base::SharedPtr<const net::Socket>)
{
    TAMRIX_FAIL("%s", "CallbackSocketFactory::clone() is not implemented");
}

std::pair<base::SharedPtr<net::Socket>, base::SharedPtr<net::Socket>> CallbackSocketFactory::socketpair()
{
    // Port 0 lets the host choose the port; localAddress then reports the one it picked, which
    // listen read from the localaddress callback.
    base::SharedPtr<net::Listener> listener =
        listen(net::SocketAddress(net::IpAddress::LOCALHOST, 0), net::DEFAULT_LISTEN_BACKLOG);
    // The connection is opened before accept is called, both on this thread, so accept takes it
    // from the listener's backlog.
    base::SharedPtr<net::Socket> connecting = open(listener->localAddress());
    base::SharedPtr<net::Socket> accepted = listener->accept();
    // The listener is dropped once both ends exist; each of the two sockets holds its own handle.
    listener.reset();
    return std::make_pair(connecting, accepted);
}

net::ListenerFactory& CallbackSocketFactory::listenerFactory()
{
    return *this;
}

base::SharedPtr<net::Listener> CallbackSocketFactory::listen(const net::SocketAddress& local, unsigned int backlog)
{
    const std::uint32_t ip = callbackIp(local);
    NetCallbackCall call;
    // listen has no error code out-parameter, so only a null handle counts as a failure here.
    void* handle = m_interface.listen(ip, local.port(), backlog, call.message);
    call.check(handle == nullptr);
    NetCallbackCall query;
    std::uint32_t boundIp = 0;
    std::uint16_t boundPort = 0;
    // A separate call record keeps this message apart from the one from listen. Any result but 1
    // closes the fresh listening handle, which has no owner yet, and throws.
    if (m_interface.localaddress(handle, &boundIp, &boundPort, &query.error, query.message) != 1) {
        closeCallbackHandle(m_interface.close, handle);
        throw io::IoException(query.text(), __FILE__, __LINE__);
    }
    return CallbackListener::create(handle, m_interface, net::SocketAddress(net::IpAddress(boundIp), boundPort));
}

base::SharedPtr<net::Listener> CallbackSocketFactory::clone(base::SharedPtr<const net::Listener>)
{
    TAMRIX_FAIL("%s", "CallbackSocketFactory::clone() is not implemented");
}

} // namespace sdk
} // namespace tamrix
