// Measures elapsed time over start-stop cycles: the running time of the
// current cycle, the accumulated time and the number of completed cycles.
// Given start() and stop() calls; produces Timeout values. Starting a running
// watch or stopping (or reading elapsed() of) a stopped one is an assertion
// failure.
#pragma once

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"

#include <cstdint>

namespace tamrix {
namespace base {

class StopWatch {
public:
    enum State { STATE_STOPPED = 0, STATE_RUNNING = 1 };

    StopWatch();

    void start();
    void stop();
    // The current cycle only; the accumulated time is not added.
    Timeout elapsed() const;
    // Stops and clears the accumulated time and cycles.
    void reset();

    State state() const { return m_state; }
    uint32_t cycles() const { return m_cycles; }
    const Timeout& time() const { return m_time; }
    // 0 before the first completed cycle.
    Timeout average() const;

private:
    State m_state;
    Timeout m_time;
    uint32_t m_cycles;
    Timestamp m_start;
};

} // namespace base
} // namespace tamrix
