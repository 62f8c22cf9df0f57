// A one-shot result slot carrying a value of type T (default-constructible):
// the setter stores the value and marks it ready; the waiter reads it after
// a successful wait(). The rest is FutureBase.
#pragma once

#include "libthread/FutureBase.h"

#include <mutex>

namespace tamrix {
namespace thread {

template <class T, class Cond>
class Future : public FutureBase<Cond> {
public:
    typedef T ValueType;

    Future() : m_value() {}

    void set(const T& value)
    {
        std::lock_guard<Mutex> guard(this->mutex());
        // Checked before the store: a reader may already hold the value.
        this->expectPending();
        m_value = value;
        this->changeState(FutureBase<Cond>::READY);
    }

    // Only after wait() returned normally.
    const T& value() const { return m_value; }

private:
    T m_value;
};

} // namespace thread
} // namespace tamrix
