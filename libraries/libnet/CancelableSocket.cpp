#include "libnet/CancelableSocket.h"

#include "libnet/OperationCancelled.h"
#include "libnet/OperationTimedOut.h"

namespace tamrix {
namespace net {

CancelableSocket::CancelableSocket(base::SharedPtr<Socket> socket, const base::Timeout& slice)
    : SocketWrapper(socket), m_slice(slice), m_cancelled(0)
{
}

CancelableSocket::~CancelableSocket() = default;

void CancelableSocket::cancel(const IoFlags& directions)
{
    uint32_t bits = 0;
    for (IoFlag flag : directions)
        bits |= uint32_t(1) << flag;
    m_cancelled.store(bits, std::memory_order_relaxed);
}

IoFlags CancelableSocket::cancelled() const
{
    const uint32_t bits = m_cancelled.load(std::memory_order_relaxed);
    IoFlags flags;
    if (bits & (uint32_t(1) << IO_READ))
        flags.set(IO_READ);
    if (bits & (uint32_t(1) << IO_WRITE))
        flags.set(IO_WRITE);
    return flags;
}

void CancelableSocket::wait(IoFlags directions, base::Timeout* timeout)
{
    if (!cancelled().empty() && timeout && *timeout > m_slice)
        *timeout = m_slice;
    for (;;) {
        if (!(directions & cancelled()).empty())
            throw OperationCancelled(__FILE__, __LINE__);
        // A turn that ends without readiness only sets the flag: the next
        // turn starts outside the handler.
        bool ready = true;
        if (!timeout) {
            base::Timeout turn(m_slice);
            try {
                socket().wait(directions, turn);
            } catch (const OperationTimedOut&) {
                ready = false;
            }
            if (ready)
                return;
        } else {
            base::Timeout turn = *timeout < m_slice ? *timeout : m_slice;
            *timeout -= turn;
            try {
                socket().wait(directions, turn);
            } catch (const OperationTimedOut&) {
                ready = false;
            }
            if (ready) {
                *timeout += turn;
                return;
            }
            if (timeout->seconds() == 0.0)
                throw OperationTimedOut("wait", __FILE__, __LINE__);
        }
    }
}

std::size_t CancelableSocket::recv(void* buffer, std::size_t size, base::Timeout* timeout)
{
    for (;;) {
        wait(IoFlags(IO_READ), timeout);
        // The data may be gone again; a zero time-out makes the wrapped
        // socket try once and report that as a time-out.
        std::size_t count = 0;
        bool done = true;
        try {
            count = socket().recv(buffer, size, base::Timeout(0.0));
        } catch (const OperationTimedOut&) {
            done = false;
        }
        if (done)
            return count;
    }
}

std::size_t CancelableSocket::send(const void* data, std::size_t size, base::Timeout* timeout)
{
    for (;;) {
        wait(IoFlags(IO_WRITE), timeout);
        std::size_t count = 0;
        bool done = true;
        try {
            count = socket().send(data, size, base::Timeout(0.0));
        } catch (const OperationTimedOut&) {
            done = false;
        }
        if (done)
            return count;
    }
}

} // namespace net
} // namespace tamrix
