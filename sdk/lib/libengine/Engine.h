// One spam engine: created once per configured engine and then shared by
// the caller's threads. The constructor tests the working directory (stat,
// type, listing, creating, reopening and deleting a test file, in that
// order; each failure is InvalidConfiguration with its own message), then
// builds the classification-database client, the holder of downloaded
// data and the antivirus pool. Its first update of the downloaded data may
// fail (the database is down): that is logged as LOG_UPDATE_FAILED and the
// engine works with what its cache file held.
//
// update and flushResources may run while scans do. flushResources drops
// only the database client's idle connections: the antivirus pool's flush
// needs every connection back, which running scans do not guarantee.
#pragma once

#include "libbase/MersenneTwister.h"
#include "libbase/UniquePtr.h"
#include "libengine/EngineConfig.h"
#include "liblog/Log.h"
#include "libthread/Mutex.h"

namespace tamrix {
namespace antivirus {
class SavapiClientPool;
} // namespace antivirus
namespace net {
class Resolver;
class SocketFactory;
} // namespace net

namespace engine {

class DatabaseClient;
class DynamicData;

class Engine {
public:
    // Over the network: a pool of the configuration's database servers.
    Engine(net::SocketFactory* socketFactory, net::Resolver* resolver, const EngineConfig& config,
           const log::Log& log);
    // Over the given client, which must outlive the engine.
    Engine(DatabaseClient& client, const EngineConfig& config, const log::Log& log);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineConfig& getConfig() const { return m_config; }
    // The downloaded data's update; its failures reach the caller.
    bool update(bool force);
    void flushResources();

    DynamicData& dynamicData() { return *m_dynamicData; }

private:
    void start();

    const EngineConfig m_config;
    net::SocketFactory* const m_socketFactory;
    net::Resolver* const m_resolver;
    const log::Log m_log;
    base::UniquePtr<DatabaseClient> m_ownClient;
    DatabaseClient* m_client;
    base::UniquePtr<DynamicData> m_dynamicData;
    base::UniquePtr<antivirus::SavapiClientPool> m_antivirusPool;
    base::MersenneTwister m_random; // guarded by m_mutex
    thread::Mutex m_mutex;
};

} // namespace engine
} // namespace tamrix
