// A non-recursive mutual-exclusion lock over a POSIX mutex. Locking it twice
// on one thread is not supported. A failing system call is an assertion
// failure naming the call.
#pragma once

#include "libbase/UniquePtr.h"

namespace tamrix {
namespace thread {

class Condition;

class Mutex {
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock();
    void unlock();

private:
    friend class Condition;
    struct Implementation;
    base::UniquePtr<Implementation> m_impl;
};

} // namespace thread
} // namespace tamrix
