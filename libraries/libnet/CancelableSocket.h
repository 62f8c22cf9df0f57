// A socket whose blocking waits another thread can cancel, per direction.
// Where the wrapped socket's wait can be ended from outside (a fiber parked
// in its scheduler), a waiter blocks without limit and cancel() wakes it:
// an idle connection costs nothing while it waits. Elsewhere (a thread
// blocked in poll) every wait on the wrapped socket lasts at most one slice
// (1 second by default), after which the cancelled directions are read
// again. Either way a cancel() ends a blocked recv or send promptly (within
// one slice at the most) with OperationCancelled. A caller's time-out ends
// the wait with OperationTimedOut ("wait") once it is used up. Cancelling
// touches neither the wrapped socket nor its descriptor; errors of the
// wrapped socket pass through unchanged.
#pragma once

#include "libbase/Timeout.h"
#include "libnet/SocketWrapper.h"
#include "libthread/Mutex.h"

#include <atomic>
#include <cstdint>

namespace tamrix {
namespace net {

class Waker;

class CancelableSocket : public SocketWrapper {
public:
    explicit CancelableSocket(base::SharedPtr<Socket> socket, const base::Timeout& slice = base::Timeout(1.0));
    ~CancelableSocket() override;

    // Replaces the cancelled set (an empty set withdraws a cancellation)
    // and wakes a waiter so that it looks at the new set. The one operation
    // meant for other threads.
    void cancel(const IoFlags& directions);

    using SocketWrapper::recv;
    using SocketWrapper::send;
    using Waitable::wait;
    void wait(IoFlags directions, base::Timeout* timeout) override;
    std::size_t recv(void* buffer, std::size_t size, base::Timeout* timeout) override;
    std::size_t send(const void* data, std::size_t size, base::Timeout* timeout) override;

private:
    IoFlags cancelled() const;
    void waitInSlices(IoFlags directions, base::Timeout* timeout);
    // One wait of the wrapped socket that cancel() ends through the waker;
    // false when it did.
    bool waitUntilWoken(Waker& waker, IoFlags directions, base::Timeout* timeout);
    // The waker is cancel()'s while it is armed; disarm tells whether it
    // woke the waiter meanwhile.
    void arm(Waker& waker);
    bool disarm();

    base::Timeout m_slice;
    // Bit k stands for direction k.
    std::atomic<uint32_t> m_cancelled;
    thread::Mutex m_mutex;
    Waker* m_waker;   // guarded by m_mutex
    bool m_woken;     // guarded by m_mutex
};

} // namespace net
} // namespace tamrix
