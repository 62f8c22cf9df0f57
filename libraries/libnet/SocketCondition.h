// A condition variable whose sleep is a read from a socket, so that a
// waiting fiber parks on its scheduler instead of blocking its thread.
// Given the mutex the caller holds around every call and a socket factory
// whose socketpair() makes the two ends: the factory's wait decides whether
// a waiter parks its fiber or blocks its thread. signal() wakes one
// registered waiter by writing one byte; a signal without waiters is not
// remembered. Failures of the ends (io::IoException) pass through with the
// count of waiters restored and the mutex held. The owner wakes every
// waiter before destroying the condition.
#pragma once

#include "libbase/UniquePtr.h"

#include <cstdint>

namespace tamrix {
namespace thread {
class Mutex;
}

namespace net {

class SocketFactory;

class SocketCondition {
public:
    SocketCondition(thread::Mutex& mutex, SocketFactory& factory);
    ~SocketCondition();
    SocketCondition(const SocketCondition&) = delete;
    SocketCondition& operator=(const SocketCondition&) = delete;

    // The mutex is given up while waiting and held again on return.
    void wait();
    void signal();
    void broadcast();
    // Waiters registered and not yet signalled.
    std::uint32_t waiting() const;

private:
    struct Implementation;
    base::UniquePtr<Implementation> m_impl;
};

} // namespace net
} // namespace tamrix
