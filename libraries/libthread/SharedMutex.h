// A read-write lock over a POSIX read-write lock: shared for readers,
// exclusive for a writer; unlock() releases whichever is held. A failing
// system call is an assertion failure naming the call.
#pragma once

#include "libbase/UniquePtr.h"
#include "libthread/LockMode.h"

namespace tamrix {
namespace thread {

class SharedMutex {
public:
    SharedMutex();
    ~SharedMutex();
    SharedMutex(const SharedMutex&) = delete;
    SharedMutex& operator=(const SharedMutex&) = delete;

    void lock(LockMode mode);
    void unlock();

private:
    struct Implementation;
    base::UniquePtr<Implementation> m_impl;
};

} // namespace thread
} // namespace tamrix
