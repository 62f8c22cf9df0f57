// The event of a shared pool whose waiters may be fibers: a SocketCondition
// over the event's own mutex, made with the given socket factory (the
// scheduler's lets a waiting fiber park; the poll-based one blocks the
// thread). wait() and signal() are called with the mutex held. Failures of
// the socket pair (io::IoException) pass through.
#pragma once

#include "libbase/UniquePtr.h"
#include "libthread/SharedPoolEvent.h"

namespace tamrix {
namespace net {

class SocketCondition;
class SocketFactory;

class SocketSharedPoolEvent : public thread::SharedPoolEvent {
public:
    explicit SocketSharedPoolEvent(SocketFactory& factory);
    ~SocketSharedPoolEvent() override;

    void wait() override;
    void signal() override;

private:
    base::UniquePtr<SocketCondition> m_condition;
};

} // namespace net
} // namespace tamrix
