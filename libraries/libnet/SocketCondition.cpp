/*
 * Builds a condition variable on a connected socket pair. A waiter registers in the count under
 * the caller's mutex, drops the mutex and blocks reading one byte. signal() takes one registration
 * off the count and writes one byte, so each byte answers exactly one waiter. Every path, failures
 * included, returns with the mutex held again.
 */
#include "libnet/SocketCondition.h"

#include "libbase/SharedPtr.h"
#include "libdebug/Assert.h"
#include "libnet/Socket.h"
#include "libnet/SocketFactory.h"
#include "libthread/Mutex.h"

#include <utility>

namespace tamrix {
namespace net {

struct SocketCondition::Implementation {
    Implementation(thread::Mutex& m, SocketFactory& factory)
        : mutex(m), sockets(factory.socketpair())
    {
    }

    thread::Mutex& mutex;
    // signal() writes the first end, wait() reads the second.
    std::pair<base::SharedPtr<Socket>, base::SharedPtr<Socket>> sockets;
    std::uint32_t waiting = 0;
};

SocketCondition::SocketCondition(thread::Mutex& mutex, SocketFactory& factory)
    : m_impl(new Implementation(mutex, factory))
{
}

SocketCondition::~SocketCondition() = default;

void SocketCondition::wait()
{
    // Counted before the unlock, so a signal that comes right after the unlock still writes a byte
    // for this waiter.
    ++m_impl->waiting;
    m_impl->mutex.unlock();
    char buffer = 0;
    std::size_t received = 0;
    try {
        received = m_impl->sockets.second->recv(&buffer, 1);
    } catch (...) {
        m_impl->mutex.lock();
        --m_impl->waiting;
        throw;
    }
    m_impl->mutex.lock();
    if (received != 1) {
        // Both ends are ours: an end of stream means they are broken.
        --m_impl->waiting;
        TAMRIX_ASSERT(received == 1);
    }
}

void SocketCondition::signal()
{
    if (m_impl->waiting == 0)
        return;
    --m_impl->waiting;
    m_impl->mutex.unlock();
    const char byte = 'X';
    try {
        m_impl->sockets.first->send(&byte, 1);
    } catch (...) {
        m_impl->mutex.lock();
        ++m_impl->waiting;
        throw;
    }
    m_impl->mutex.lock();
}

void SocketCondition::broadcast()
{
    // The count is read again after each signal, so waiters that register while a signal has the
    // mutex released are woken too.
    while (m_impl->waiting > 0)
        signal();
}

std::uint32_t SocketCondition::waiting() const
{
    return m_impl->waiting;
}

} // namespace net
} // namespace tamrix
