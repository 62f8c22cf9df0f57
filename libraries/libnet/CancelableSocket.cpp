#include "libnet/CancelableSocket.h"

#include "libbase/Timestamp.h"
#include "libbase/UniquePtr.h"
#include "libnet/OperationCancelled.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/Wait.h"
#include "libnet/Waker.h"
#include "libthread/Locked.h"

namespace tamrix {
namespace net {

CancelableSocket::CancelableSocket(base::SharedPtr<Socket> socket, const base::Timeout& slice)
    : SocketWrapper(socket), m_slice(slice), m_cancelled(0), m_waker(nullptr), m_woken(false)
{
}

CancelableSocket::~CancelableSocket() = default;

void CancelableSocket::cancel(const IoFlags& directions)
{
    uint32_t bits = 0;
    for (IoFlag flag : directions)
        bits |= uint32_t(1) << flag;
    m_cancelled.store(bits, std::memory_order_relaxed);
    // The set is stored before the lock is taken: a waiter that arms after
    // this section reads the new set, one that armed before is woken here.
    thread::Locked locked(m_mutex);
    if (m_waker != nullptr && !m_woken) {
        m_woken = true;
        m_waker->wake();
    }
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
    base::UniquePtr<Waker> waker = getWait(*this).waker();
    if (waker.get() == nullptr) {
        waitInSlices(directions, timeout);
        return;
    }
    const base::Timestamp start = base::Timestamp::now();
    const base::Timeout limit = timeout ? *timeout : base::Timeout(0.0);
    while (!waitUntilWoken(*waker, directions, timeout)) {
        // Woken for a change of the cancelled set that leaves this wait
        // alone: it goes on with what is left of its time.
        if (timeout) {
            const double left = limit.seconds() - (base::Timestamp::now() - start);
            *timeout = base::Timeout(left > 0.0 ? left : 0.0);
        }
    }
}

bool CancelableSocket::waitUntilWoken(Waker& waker, IoFlags directions, base::Timeout* timeout)
{
    arm(waker);
    if (!(directions & cancelled()).empty()) {
        if (disarm())
            waker.forget();
        throw OperationCancelled(__FILE__, __LINE__);
    }
    base::Timeout turn = timeout ? *timeout : base::Timeout(0.0);
    // The handlers only note the outcome: what follows runs outside them.
    bool timedOut = false;
    try {
        socket().wait(directions, timeout ? &turn : nullptr);
    } catch (const OperationTimedOut&) {
        timedOut = true;
    } catch (const std::exception& failure) {
        if (disarm()) {
            if (waker.isWakeUp(failure))
                return false;
            waker.forget();
        }
        throw;
    } catch (...) {
        if (disarm())
            waker.forget();
        throw;
    }
    if (disarm())
        waker.forget();
    if (!timedOut) {
        if (timeout)
            *timeout = turn;
        return true;
    }
    if (!timeout)
        return false;
    *timeout = base::Timeout(0.0);
    throw OperationTimedOut("wait", __FILE__, __LINE__);
}

void CancelableSocket::arm(Waker& waker)
{
    thread::Locked locked(m_mutex);
    m_waker = &waker;
    m_woken = false;
}

bool CancelableSocket::disarm()
{
    thread::Locked locked(m_mutex);
    m_waker = nullptr;
    return m_woken;
}

void CancelableSocket::waitInSlices(IoFlags directions, base::Timeout* timeout)
{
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
