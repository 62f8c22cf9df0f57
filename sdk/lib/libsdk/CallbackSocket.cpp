/*
 * Wraps a connected handle from the host's network callbacks as a net::Socket. create passes
 * ownership of the handle to a shared pointer whose release policy Delete calls the host's close,
 * or it closes the handle at once if the object cannot be built. recv and send each make one call
 * to the stored read or write callback with the time-out in milliseconds. NetCallbackCall then
 * turns the returned count and error code into a byte count or an exception.
 */
#include "libsdk/CallbackSocket.h"

#include "libdebug/Assert.h"
#include "libio/IoException.h"
#include "libsdk/CallbackWait.h"
#include "libsdk/NetCallbackCall.h"

#include <memory>

namespace tamrix {
namespace sdk {

namespace {

// Callback sockets read in blocks of this size.
constexpr std::size_t CALLBACK_SOCKET_BLOCK_SIZE = 2048;

} // namespace

void closeCallbackHandle(sv_bool_t (*close)(void*, char*), void* handle)
{
    // The message buffer is passed only because close takes one; both its contents and the result
    // are dropped.
    NetCallbackCall call;
    close(handle, call.message);
}

void CallbackSocket::Delete::operator()(CallbackSocket* socket) const
{
    // The socket is owned before close is called so it is deleted on every path, and resetting
    // before the throw means a failed close still frees it.
    std::unique_ptr<CallbackSocket> owned(socket);
    NetCallbackCall call;
    const sv_bool_t closed = close(socket->m_handle, call.message);
    owned.reset();
    if (!closed)
        throw io::IoException(call.text(), __FILE__, __LINE__);
}

base::SharedPtr<net::Socket> CallbackSocket::create(void* handle, const SvNetCallbacks_s& callbacks,
                                                    const net::SocketAddress& peer,
                                                    const net::SocketAddress& local)
{
    CallbackSocket* socket;
    try {
        socket = new CallbackSocket(handle, callbacks, peer, local);
    } catch (...) {
        // Until create returns nothing owns the handle, so a throwing allocation or constructor
        // must close it here.
        closeCallbackHandle(callbacks.close, handle);
        throw;
    }
    return base::SharedPtr<net::Socket>(
        socket, base::make_counter_from_dtor(base::make_destructor(socket, Delete{callbacks.close})));
}

// Only the read and write callbacks are kept from the table; close travels in the Delete policy
// built by create.
CallbackSocket::CallbackSocket(void* handle, const SvNetCallbacks_s& callbacks, const net::SocketAddress& peer,
                               const net::SocketAddress& local)
    : net::Socket(CallbackWait::instance()),
      m_handle(handle),
      m_read(callbacks.read),
      m_write(callbacks.write),
      m_peer(peer),
      m_local(local)
{
}

CallbackSocket::~CallbackSocket() = default;

std::size_t CallbackSocket::blockSize() const
{
    return CALLBACK_SOCKET_BLOCK_SIZE;
}

net::SocketAddress CallbackSocket::peerAddress() const
{
    return m_peer;
}

net::SocketAddress CallbackSocket::localAddress() const
{
    return m_local;
}

void CallbackSocket::shutdown(net::IoFlags)
{
    TAMRIX_FAIL("%s", "CallbackSocket::shutdown() is not implemented");
}

std::size_t CallbackSocket::recv(void* buffer, std::size_t size, base::Timeout* timeout)
{
    NetCallbackCall call;
    const std::int64_t result = m_read(m_handle, buffer, size, callbackMilliseconds(timeout), &call.error,
                                       call.message);
    return call.count(result, size);
}

std::size_t CallbackSocket::send(const void* data, std::size_t size, base::Timeout* timeout)
{
    NetCallbackCall call;
    const std::int64_t result = m_write(m_handle, data, size, callbackMilliseconds(timeout), &call.error,
                                        call.message);
    return call.count(result, size);
}

int CallbackSocket::handle() const
{
    TAMRIX_FAIL("%s", "CallbackSocket::handle() is not implemented");
}

} // namespace sdk
} // namespace tamrix
