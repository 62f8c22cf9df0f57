// A socket whose blocking waits another thread can cancel, per direction.
// Every wait on the wrapped socket lasts at most one slice (1 second by
// default), after which the cancelled directions are read again: a cancel()
// ends a blocked recv or send within one slice with OperationCancelled. A
// caller's time-out is spread over the slices and, once used up, ends the
// wait with OperationTimedOut ("wait"). Cancelling touches neither the
// wrapped socket nor its descriptor; errors of the wrapped socket pass
// through unchanged.
#pragma once

#include "libbase/Timeout.h"
#include "libnet/SocketWrapper.h"

#include <atomic>
#include <cstdint>

namespace tamrix {
namespace net {

class CancelableSocket : public SocketWrapper {
public:
    explicit CancelableSocket(base::SharedPtr<Socket> socket, const base::Timeout& slice = base::Timeout(1.0));
    ~CancelableSocket() override;

    // Replaces the cancelled set (an empty set withdraws a cancellation).
    // The one operation meant for other threads.
    void cancel(const IoFlags& directions);

    using SocketWrapper::recv;
    using SocketWrapper::send;
    using Waitable::wait;
    void wait(IoFlags directions, base::Timeout* timeout) override;
    std::size_t recv(void* buffer, std::size_t size, base::Timeout* timeout) override;
    std::size_t send(const void* data, std::size_t size, base::Timeout* timeout) override;

private:
    IoFlags cancelled() const;

    base::Timeout m_slice;
    // Bit k stands for direction k.
    std::atomic<uint32_t> m_cancelled;
};

} // namespace net
} // namespace tamrix
