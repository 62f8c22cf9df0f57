// Releases a held thread::Mutex for a scope and takes it again when the
// scope ends, also when it is left by an exception, so the code after it
// finds the mutex held as before. A failing lock in the destructor ends the
// process (the caller's state would be unguarded). Locked is its counterpart.
#pragma once

#include "libthread/Mutex.h"

namespace tamrix {
namespace thread {

class Unlocked {
public:
    explicit Unlocked(Mutex& mutex) : m_mutex(mutex) { m_mutex.unlock(); }
    ~Unlocked() { m_mutex.lock(); }
    Unlocked(const Unlocked&) = delete;
    Unlocked& operator=(const Unlocked&) = delete;

private:
    Mutex& m_mutex;
};

} // namespace thread
} // namespace tamrix
