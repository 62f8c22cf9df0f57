// The fridge in a generation: owns the fridge engine, the reprocess queue
// through which it hands woken mails to the reprocessor, the proxy that
// freeze jobs use (and that counts the statistics), and the fridge's
// thread. Passed on to later generations, which only reconfigure its
// limits. start() runs the fridge on its own thread; shutdown() tells it to
// stop and returns; wait() joins the thread (rethrowing the fridge's
// failure as thread::ThreadFailed). isAlive() is true only while the thread
// runs. The module must be shut down before it is destroyed.
#pragma once

#include "common/Module.h"
#include "fridge/FridgeConfig.h"
#include "fridge/SvFridgeProxy.h"
#include "libbase/SharedPtr.h"
#include "libfridge/Fridge.h"
#include "libfridge/ReprocessData.h"
#include "liblog/Log.h"

namespace tamrix {
namespace thread {
class Thread;
}

namespace sorvane {
namespace mgmt {
class FridgeRecord;
}

namespace fridge {

class FridgeModule : public common::Module {
public:
    FridgeModule(const log::Log& log, base::SharedPtr<mgmt::FridgeRecord> record, const FridgeConfig& config);
    ~FridgeModule() override;

    // common::Module
    void start() override;
    void shutdown() override;
    void wait() override;

    FridgeProxy& proxy() { return m_proxy; }
    ::tamrix::fridge::ReprocessQueue& outCall() { return m_reprocessQueue; }
    bool isAlive() const;
    void reconfigure(const FridgeConfig& config);

private:
    log::Log m_log;
    ::tamrix::fridge::ReprocessQueue m_reprocessQueue;
    ::tamrix::fridge::Fridge m_fridge;
    SvFridgeProxy m_proxy;
    base::SharedPtr<thread::Thread> m_thread;
};

} // namespace fridge
} // namespace sorvane
} // namespace tamrix
