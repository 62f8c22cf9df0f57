// A listening socket over a host's accept callback and its opaque handle.
// accept is one callback call: a time-out (error 2) is
// net::OperationTimedOut, a null handle or error 1 io::IoException, each
// with the callback's message; a handle that came with a failure is closed.
// The accepted socket is a CallbackSocket over the listener's read, write
// and close callbacks, with the peer that accept reported and the
// listener's address as its own. handle is a failed check. The release
// policy Delete closes the listening handle as CallbackSocket's does.
#pragma once

#include "libbase/SharedPtr.h"
#include "libnet/Listener.h"
#include "libnet/SocketAddress.h"
#include "libsdk/sorvane_sdk.h"

namespace tamrix {
namespace sdk {

class CallbackListener : public net::Listener {
public:
    struct Delete {
        void operator()(CallbackListener* listener) const;
        sv_bool_t (*close)(void* handle, char* message);
    };

    // The only owner of the handle from now on, also when this fails.
    static base::SharedPtr<net::Listener> create(void* handle, const SvNetCallbacks_s& callbacks,
                                                 const net::SocketAddress& local);

    ~CallbackListener() override;
    CallbackListener(const CallbackListener&) = delete;
    CallbackListener& operator=(const CallbackListener&) = delete;

    // net::Waitable
    int handle() const override;

    // net::Listener
    using net::Listener::accept;
    base::SharedPtr<net::Socket> accept(const base::Timeout& timeout, net::SocketAddress* peer) override;
    net::SocketAddress localAddress() const override;

private:
    CallbackListener(void* handle, const SvNetCallbacks_s& callbacks, const net::SocketAddress& local);

    void* m_handle;
    SvNetCallbacks_s m_callbacks;
    net::SocketAddress m_local;
};

} // namespace sdk
} // namespace tamrix
