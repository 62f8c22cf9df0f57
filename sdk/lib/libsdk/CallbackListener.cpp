/*
 * Wraps a listening handle from the host's network callbacks as a net::Listener. create hands the
 * new object to a shared pointer whose release policy Delete calls the host's close on the handle
 * when the last owner lets go, and closes the handle itself if the object cannot be built. accept
 * makes one call to the host's accept callback with the time-out in milliseconds. It turns the
 * reported IPv4 number and port into the peer address and gives the new handle to
 * CallbackSocket::create with the same callback table and this listener's address as the socket's
 * local one.
 */
#include "libsdk/CallbackListener.h"

#include "libbase/Timeout.h"
#include "libdebug/Assert.h"
#include "libio/IoException.h"
#include "libnet/IpAddress.h"
#include "libsdk/CallbackSocket.h"
#include "libsdk/CallbackWait.h"
#include "libsdk/NetCallbackCall.h"

#include <memory>

namespace tamrix {
namespace sdk {

void CallbackListener::Delete::operator()(CallbackListener* listener) const
{
    // The listener is owned before close is called so it is deleted on every path, and it is reset
    // before the throw so a failed close still frees it.
    std::unique_ptr<CallbackListener> owned(listener);
    NetCallbackCall call;
    const sv_bool_t closed = close(listener->m_handle, call.message);
    owned.reset();
    if (!closed)
        throw io::IoException(call.text(), __FILE__, __LINE__);
}

base::SharedPtr<net::Listener> CallbackListener::create(void* handle, const SvNetCallbacks_s& callbacks,
                                                        const net::SocketAddress& local)
{
    CallbackListener* listener;
    try {
        listener = new CallbackListener(handle, callbacks, local);
    } catch (...) {
        // Nothing owns the handle yet when allocation or the constructor throws, so it is closed
        // here before the exception goes on.
        closeCallbackHandle(callbacks.close, handle);
        throw;
    }
    return base::SharedPtr<net::Listener>(
        listener, base::make_counter_from_dtor(base::make_destructor(listener, Delete{callbacks.close})));
}

CallbackListener::CallbackListener(void* handle, const SvNetCallbacks_s& callbacks, const net::SocketAddress& local)
    : net::Listener(CallbackWait::instance()), m_handle(handle), m_callbacks(callbacks), m_local(local)
{
}

CallbackListener::~CallbackListener() = default;

int CallbackListener::handle() const
{
    TAMRIX_FAIL("%s", "CallbackListener::handle() is not implemented");
}

base::SharedPtr<net::Socket> CallbackListener::accept(const base::Timeout& timeout, net::SocketAddress* peer)
{
    NetCallbackCall call;
    std::uint32_t ip = 0;
    std::uint16_t port = 0;
    void* handle = m_callbacks.accept(m_handle, &ip, &port, callbackMilliseconds(&timeout), &call.error,
                                      call.message);
    // A handle that arrives together with an error code is closed here, because the check below
    // throws and nothing else would release it.
    if (handle != nullptr && call.error != SV_NET_OK)
        closeCallbackHandle(m_callbacks.close, handle);
    call.check(handle == nullptr);
    const net::SocketAddress address(net::IpAddress(ip), port);
    if (peer != nullptr)
        *peer = address;
    return CallbackSocket::create(handle, m_callbacks, address, m_local);
}

net::SocketAddress CallbackListener::localAddress() const
{
    return m_local;
}

} // namespace sdk
} // namespace tamrix
