// A listening socket: waits for and accepts incoming connections. Bound to
// the Wait of its factory, like every socket it hands out. accept throws
// OperationTimedOut ("accept") when no connection arrives within the
// time-out and io::IoException when the system refuses.
#pragma once

#include "libbase/SharedPtr.h"
#include "libnet/Waitable.h"

namespace tamrix {
namespace base {
class Timeout;
}

namespace net {

class Socket;
class SocketAddress;
class Wait;

// Seconds accept() waits by default.
constexpr double DEFAULT_ACCEPT_TIMEOUT = 60.0;

class Listener : public Waitable {
public:
    explicit Listener(Wait& wait);
    ~Listener() override;

    // The peer's address is stored through peer when it is not null.
    virtual base::SharedPtr<Socket> accept(const base::Timeout& timeout, SocketAddress* peer) = 0;
    virtual SocketAddress localAddress() const = 0;

    base::SharedPtr<Socket> accept();
    base::SharedPtr<Socket> accept(const base::Timeout& timeout);
};

} // namespace net
} // namespace tamrix
