// The base of listener decorators: holds a listener (shared) and forwards
// accept, localAddress and the descriptor to it; it waits through the
// wrapped listener's wait.
#pragma once

#include "libbase/SharedPtr.h"
#include "libnet/Listener.h"

namespace tamrix {
namespace net {

class ListenerWrapper : public Listener {
public:
    explicit ListenerWrapper(base::SharedPtr<Listener> listener);
    ~ListenerWrapper() override;

    using Listener::accept;
    int handle() const override;
    base::SharedPtr<Socket> accept(const base::Timeout& timeout, SocketAddress* peer) override;
    SocketAddress localAddress() const override;

    Listener& listener() { return *m_listener; }
    const Listener& listener() const { return *m_listener; }

private:
    base::SharedPtr<Listener> m_listener;
};

} // namespace net
} // namespace tamrix
