// Whether a process has its handler for a signal in place, from its
// /proc status: a test that signals the daemon before it registered would
// kill it with the default disposition.
#pragma once

#include <chrono>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <thread>

namespace tamrix {
namespace sorvane {
namespace test {

inline bool catchesSignal(pid_t pid, int number)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, 7, "SigCgt:") == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (number - 1)) & 1;
    return false;
}

// Waits up to ten seconds.
inline bool waitUntilCatching(pid_t pid, int number)
{
    for (int i = 0; i < 1000; ++i) {
        if (catchesSignal(pid, number))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace test
} // namespace sorvane
} // namespace tamrix
