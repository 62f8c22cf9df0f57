// The state of a one-shot result slot shared by one waiter and one setter,
// possibly on different threads. Cond is the condition type the waiter
// blocks on: thread::Condition blocks a thread, a fiber-aware condition
// parks only the calling fiber. Each state change is allowed once (a second
// one is the assertion failure "m_state == FUTURE"); wait() returns once
// the slot is ready and throws FutureFailed with the setter's error text,
// or FutureCanceled "Future canceled".
#pragma once

#include "libdebug/Assert.h"
#include "libthread/FutureCanceled.h"
#include "libthread/FutureFailed.h"
#include "libthread/Mutex.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace tamrix {
namespace thread {

template <class Cond>
class FutureBase {
public:
    enum State : int32_t { FUTURE = 0, READY = 1, FAILED = 2, CANCELED = 3 };

    FutureBase() : m_state(FUTURE), m_condition(m_mutex) {}
    FutureBase(const FutureBase&) = delete;
    FutureBase& operator=(const FutureBase&) = delete;

    void markReady()
    {
        std::lock_guard<Mutex> guard(m_mutex);
        changeState(READY);
    }

    void fail(const std::string& text)
    {
        std::lock_guard<Mutex> guard(m_mutex);
        expectPending();
        m_error = text;
        changeState(FAILED);
    }

    void cancel()
    {
        std::lock_guard<Mutex> guard(m_mutex);
        changeState(CANCELED);
    }

    void wait()
    {
        std::lock_guard<Mutex> guard(m_mutex);
        while (m_state == FUTURE)
            m_condition.wait();
        if (m_state == FAILED)
            throw FutureFailed(m_error, __FILE__, __LINE__);
        if (m_state == CANCELED)
            throw FutureCanceled("Future canceled", __FILE__, __LINE__);
    }

protected:
    // Called with the mutex held.
    void changeState(State state)
    {
        expectPending();
        m_state = state;
        m_condition.broadcast();
    }

    Mutex& mutex() { return m_mutex; }
    // Called with the mutex held.
    void expectPending() const { TAMRIX_ASSERT(m_state == FUTURE); }

private:
    int32_t m_state;
    std::string m_error;
    Mutex m_mutex;
    Cond m_condition;
};

} // namespace thread
} // namespace tamrix
