// A connected socket whose I/O is a host's read and write callbacks over an
// opaque handle (see sorvane_sdk.h). recv and send make one callback call
// each: a time-out (error 2) is net::OperationTimedOut, a failure (error 1
// or a negative count) or a count above the length asked for is
// io::IoException, each with the callback's message; a read of 0 is the end
// of the stream. Addresses are those given at construction. shutdown and
// handle are failed checks: the host's handle is nothing to poll.
//
// The handle is closed by the release policy Delete, once, when the last
// shared pointer lets go: the object is destroyed whatever close returns,
// and a close that returned 0 is io::IoException with its message (which
// only a reset() of the last pointer passes on).
#pragma once

#include "libbase/SharedPtr.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"
#include "libsdk/sorvane_sdk.h"

namespace tamrix {
namespace sdk {

class CallbackSocket : public net::Socket {
public:
    struct Delete {
        void operator()(CallbackSocket* socket) const;
        sv_bool_t (*close)(void* handle, char* message);
    };

    // The only owner of the handle from now on, also when this fails.
    static base::SharedPtr<net::Socket> create(void* handle, const SvNetCallbacks_s& callbacks,
                                               const net::SocketAddress& peer, const net::SocketAddress& local);

    ~CallbackSocket() override;
    CallbackSocket(const CallbackSocket&) = delete;
    CallbackSocket& operator=(const CallbackSocket&) = delete;

    // io::Device
    std::size_t blockSize() const override;

    // net::Socket
    net::SocketAddress peerAddress() const override;
    net::SocketAddress localAddress() const override;
    void shutdown(net::IoFlags directions) override;
    using net::Socket::recv;
    using net::Socket::send;
    std::size_t recv(void* buffer, std::size_t size, base::Timeout* timeout) override;
    std::size_t send(const void* data, std::size_t size, base::Timeout* timeout) override;

    // net::Waitable
    int handle() const override;

private:
    CallbackSocket(void* handle, const SvNetCallbacks_s& callbacks, const net::SocketAddress& peer,
                   const net::SocketAddress& local);

    void* m_handle;
    std::int64_t (*m_read)(void*, void*, std::uint64_t, std::uint64_t, SvNetErrorCode*, char*);
    std::int64_t (*m_write)(void*, const void*, std::uint64_t, std::uint64_t, SvNetErrorCode*, char*);
    net::SocketAddress m_peer;
    net::SocketAddress m_local;
};

// Closes a handle the caller gives up; what close says is of no use then.
void closeCallbackHandle(sv_bool_t (*close)(void*, char*), void* handle);

} // namespace sdk
} // namespace tamrix
