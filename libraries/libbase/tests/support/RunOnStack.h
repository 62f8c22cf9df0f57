// Runs a piece of test work on a thread of its own with a stack of a given
// size, so that a test can show that a walk over a very deep input needs no
// recursion: with recursion proportional to the depth the small stack
// overflows and the test program dies. The calling thread waits for the
// work; an exception thrown by the work is thrown again by runOnStack.
#pragma once

#include <cstddef>
#include <functional>

namespace tamrix {
namespace test {

// False, without running the work, when no thread with exactly that stack
// could be started (a size below the system's minimum, for instance).
bool runOnStack(std::size_t stackBytes, const std::function<void()>& work);

} // namespace test
} // namespace tamrix
