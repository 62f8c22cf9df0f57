// Holds a thread::Mutex for a scope: locks it when made, unlocks it when the
// scope ends, however it ends. A failing unlock cannot be reported from the
// destructor and is dropped. Unlocked is its counterpart.
#pragma once

#include "libthread/Mutex.h"

namespace tamrix {
namespace thread {

class Locked {
public:
    explicit Locked(Mutex& mutex) : m_mutex(mutex) { m_mutex.lock(); }
    ~Locked()
    {
        try {
            m_mutex.unlock();
        } catch (...) {
            // A destructor cannot report it.
        }
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    Mutex& m_mutex;
};

} // namespace thread
} // namespace tamrix
