// The daemon's velocitor module for one generation: a copy of the velocitor
// settings and of the daemon's log, the client pool with its answer caches,
// the worker threads (as many as the pool may open connections) and the
// policy factory whose queries ask the velocitor servers. Constructing it
// starts nothing and connects nowhere; start() starts the workers, which
// connect on demand; shutdown() cancels the job queue (queued and later
// questions fail with "Future canceled", running ones are answered);
// wait() joins the workers, closes the idle connections and empties the
// caches. Each step logs its INFO_VELOCITOR_ line. The feature query
// reports only the features of the mask. The module outlives every query
// its factory made.
#pragma once

#include "common/Module.h"
#include "liblog/Log.h"
#include "policy/Feature.h"
#include "velocitor/ClientPool.h"
#include "velocitor/Factory.h"
#include "velocitor/ThreadPool.h"
#include "velocitor/VelocitorConfig.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

class VelocitorModule : public common::Module {
public:
    VelocitorModule(const VelocitorConfig& config, const log::Log& log,
                    const policy::Features& features = ~policy::Features());
    ~VelocitorModule() override;

    // common::Module
    void start() override;
    void shutdown() override;
    void wait() override;

    bool isAlive() const;
    policy::Factory& factory() { return m_factory; }

    // For the tests: the pool behind the workers.
    ClientPool& clientPool() { return m_clientPool; }

private:
    const VelocitorConfig m_config;
    log::Log m_log;
    ClientPool m_clientPool;
    ThreadPool m_threadPool;
    Factory m_factory;
};

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
