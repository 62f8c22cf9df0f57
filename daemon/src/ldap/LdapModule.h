// The daemon's LDAP module for one generation: a copy of the LDAP
// settings and of the daemon's log, the directory connection pool, the
// worker threads (as many as connections) and the policy factory whose
// recipient query searches the directory. Constructing it starts nothing
// and connects nowhere; start() starts the workers, which connect on
// demand; shutdown() cancels the job queue (queued and later searches fail
// with "Future canceled", running ones are answered); wait() joins the
// workers and closes the idle connections. Each step logs its INFO_LDAP_
// line. The client library must be set up (setupLdapLibrary) before the
// first search. The module outlives every query its factory made.
#pragma once

#include "common/Module.h"
#include "ldap/ClientPool.h"
#include "ldap/Factory.h"
#include "ldap/LdapConfig.h"
#include "ldap/ThreadPool.h"
#include "liblog/Log.h"

namespace tamrix {
namespace sorvane {
namespace ldap {

class LdapModule : public common::Module {
public:
    LdapModule(const LdapConfig& config, const log::Log& log);
    ~LdapModule() override;

    // common::Module
    void start() override;
    void shutdown() override;
    void wait() override;

    bool isAlive() const;
    policy::Factory& factory() { return m_factory; }

private:
    const LdapConfig m_config;
    log::Log m_log;
    ClientPool m_clientPool;
    ThreadPool m_threadPool;
    Factory m_factory;
    bool m_waited;
};

} // namespace ldap
} // namespace sorvane
} // namespace tamrix
