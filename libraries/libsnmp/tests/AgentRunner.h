// Runs an engine on a thread of its own for a test and stops it: shutdown
// and join on destruction, so no test leaves a server behind.
#pragma once

#include "libbase/Timestamp.h"
#include "libsnmp/engine/Engine.h"
#include "libthread/Thread.h"

namespace tamrix {
namespace snmp {
namespace test {

class AgentRunner {
public:
    explicit AgentRunner(engine::Engine& engine) : m_engine(engine), m_thread(thread::Thread::create(engine)) {}
    ~AgentRunner()
    {
        try {
            stop();
        } catch (...) {
        }
    }

    // Shuts the engine down and waits for run() to return; the seconds that
    // took.
    double stop()
    {
        if (m_thread.empty())
            return 0.0;
        const base::Timestamp start = base::Timestamp::now();
        m_engine.shutdown();
        m_thread.reset();
        return base::Timestamp::now() - start;
    }

    bool running() const { return !m_thread.empty() && m_thread->isAlive(); }

private:
    engine::Engine& m_engine;
    base::SharedPtr<thread::Thread> m_thread;
};

} // namespace test
} // namespace snmp
} // namespace tamrix
