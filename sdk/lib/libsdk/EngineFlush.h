// Run in every child forked after an engine was made: the child closes the
// pooled classification-database connections it inherited, so that parent
// and child never share one session.
#pragma once

#include "libbase/Task.h"

namespace tamrix {
namespace engine {
class Engine;
} // namespace engine

namespace sdk {

class EngineFlush : public base::Task {
public:
    explicit EngineFlush(engine::Engine& engine);
    ~EngineFlush() override;

    // base::Task
    void run() override;

private:
    engine::Engine& m_engine;
};

} // namespace sdk
} // namespace tamrix
