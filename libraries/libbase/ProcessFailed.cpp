/*
 * Builds the message of ProcessFailed from the child's id and exit status and keeps both values
 * for whoever catches it.
 */
#include "libbase/ProcessFailed.h"

#include <string>

namespace tamrix {
namespace base {

namespace {

std::string describe(std::uint32_t pid, const ExitStatus& status)
{
    const std::string process = "process " + std::to_string(pid);
    // The signal takes precedence over exitCode; for example pid 42 with signal 9 reads "process
    // 42 was terminated by signal 9".
    if (status.signalled)
        return process + " was terminated by signal " + std::to_string(status.signal);
    return process + " failed with status " + std::to_string(status.exitCode);
}

} // namespace

ProcessFailed::ProcessFailed(std::uint32_t pid, const ExitStatus& status, const char* file,
                             unsigned int line)
    : debug::Exception(describe(pid, status), file, line), m_pid(pid), m_status(status)
{
}

ProcessFailed::~ProcessFailed() = default;

} // namespace base
} // namespace tamrix
