/*
 * Wires the fridge engine to its reprocess queue, log and statistics proxy, then runs it on a
 * thread of its own. The constructor relies on member order: m_log and m_reprocessQueue are built
 * before m_fridge, which takes them, and m_fridge before m_proxy, which takes the engine.
 */
#include "fridge/FridgeModule.h"

#include "common/Logging.h"
#include "libthread/Thread.h"

namespace tamrix {
namespace sorvane {
namespace fridge {

FridgeModule::FridgeModule(const log::Log& log, base::SharedPtr<mgmt::FridgeRecord> record,
                           const FridgeConfig& config)
    : m_log(log), m_fridge(config, m_reprocessQueue, m_log), m_proxy(m_fridge, record, config.snmpEnabled)
{
    // The module's own proxy listens to the engine, so mails loaded from the store at start are
    // counted like new freezes.
    m_fridge.addListener(base::fake_shared<::tamrix::fridge::FridgeListener>(m_proxy));
}

FridgeModule::~FridgeModule() = default;

void FridgeModule::start()
{
    m_log << common::INFO_FRIDGE_START;
    m_thread = thread::Thread::create(m_fridge);
}

void FridgeModule::shutdown()
{
    m_log << common::INFO_FRIDGE_SHUTDOWN;
    m_fridge.shutdown();
}

void FridgeModule::wait()
{
    base::SharedPtr<thread::Thread> thread;
    // Swapping first leaves m_thread empty, so isAlive() is false even when the release below
    // throws.
    thread.swap(m_thread);
    try {
        // Dropping the thread is the only step here; a failure still logs the completion before it
        // is rethrown.
        thread.reset();
    } catch (...) {
        m_log << common::INFO_FRIDGE_SHUTDOWN_COMPLETE;
        throw;
    }
    m_log << common::INFO_FRIDGE_SHUTDOWN_COMPLETE;
}

bool FridgeModule::isAlive() const
{
    // False before start() and after wait().
    return !m_thread.empty() && m_thread->isAlive();
}

void FridgeModule::reconfigure(const FridgeConfig& config)
{
    m_fridge.reconfigure(config);
}

} // namespace fridge
} // namespace sorvane
} // namespace tamrix
