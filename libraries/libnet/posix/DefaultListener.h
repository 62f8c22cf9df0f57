// A listening TCP socket over one non-blocking descriptor. accept waits
// through the listener's bound wait for a connection within the time-out
// (OperationTimedOut from the wait, or "accept" when the connection vanished
// before it was taken) and returns it as a DefaultSocket bound to the same
// wait; other failures throw io::IoException ("accept") and leave the
// listener usable. An IPv4 client of an IPv6 listener is reported with its
// IPv4 address.
//
// Listeners are handed out only through create(): its pointer's policy
// (Delete) closes the descriptor; the destructor closes nothing.
#pragma once

#include "libbase/SharedPtr.h"
#include "libnet/Listener.h"

namespace tamrix {
namespace base {
template <class T>
class Guard;
}

namespace net {

class DefaultListener : public Listener {
public:
    struct Delete {
        void operator()(DefaultListener* listener) const;
    };

    static base::SharedPtr<Listener> create(Wait& wait, base::Guard<int>& descriptor);

    explicit DefaultListener(Wait& wait);
    ~DefaultListener() override;

    using Listener::accept;
    int handle() const override { return m_fd; }
    base::SharedPtr<Socket> accept(const base::Timeout& timeout, SocketAddress* peer) override;
    SocketAddress localAddress() const override;

private:
    int m_fd;
};

} // namespace net
} // namespace tamrix
