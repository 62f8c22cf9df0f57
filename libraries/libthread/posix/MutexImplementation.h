// The POSIX side of thread::Mutex, shared with the condition variable that
// waits on it. Private to the library's sources.
#pragma once

#include "libthread/Mutex.h"

#include <pthread.h>

namespace tamrix {
namespace thread {

struct Mutex::Implementation {
    Implementation();
    ~Implementation();
    Implementation(const Implementation&) = delete;
    Implementation& operator=(const Implementation&) = delete;

    pthread_mutex_t mutex;
};

} // namespace thread
} // namespace tamrix
