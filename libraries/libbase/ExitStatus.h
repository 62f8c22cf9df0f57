// How a child process ended: its exit code when it exited normally, or the
// number of the signal that killed it.
#pragma once

#include <cstdint>

namespace tamrix {
namespace base {

struct ExitStatus {
    ExitStatus() : exitCode(0), signal(0), signalled(false) {}

    std::int32_t exitCode; // 0 when a signal ended the process
    std::int32_t signal;   // 0 unless signalled
    bool signalled;
};

} // namespace base
} // namespace tamrix
