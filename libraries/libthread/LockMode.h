// How a thread::SharedMutex is taken: shared by any number of readers, or
// exclusively by one writer. Any value other than LOCK_SHARED is exclusive.
#pragma once

namespace tamrix {
namespace thread {

enum LockMode { LOCK_SHARED = 0, LOCK_EXCLUSIVE = 1 };

} // namespace thread
} // namespace tamrix
