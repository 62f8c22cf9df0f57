// The failure of a child process, reported to its owner when the child is
// reaped: "process <id> failed with status <code>" or "process <id> was
// terminated by signal <number>". Carries the id and the exit status.
#pragma once

#include "libbase/ExitStatus.h"
#include "libdebug/Exception.h"

#include <cstdint>

namespace tamrix {
namespace base {

class ProcessFailed : public debug::Exception {
public:
    ProcessFailed(std::uint32_t pid, const ExitStatus& status, const char* file, unsigned int line);
    ~ProcessFailed() override;

    std::uint32_t pid() const { return m_pid; }
    const ExitStatus& status() const { return m_status; }

private:
    std::uint32_t m_pid;
    ExitStatus m_status;
};

} // namespace base
} // namespace tamrix
