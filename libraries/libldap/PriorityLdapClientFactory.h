// Makes the pool's new clients from the configured servers: priority by
// priority in ascending order, the servers of one priority in a fresh
// random order on every call, skipping those that failed within the failed
// time-out (0 by default: only within the same call). A server whose
// connect or bind fails is remembered and the next one is tried; when none
// is left, create() throws LdapError with the last failure's text, or "No
// server available" when no server was tried. Other exceptions (out of
// memory) pass at once. The factory's lock is not held while connecting,
// so several calls may connect at the same time.
#pragma once

#include "libbase/TimeoutSet.h"
#include "libldap/LdapClient.h"
#include "libldap/LdapClientPoolConfig.h"
#include "libthread/Mutex.h"
#include "libthread/SharedPoolFactory.h"

#include <cstdint>

namespace tamrix {
namespace ldap {

class PriorityLdapClientFactory : public thread::SharedPoolFactory<LdapClient> {
public:
    explicit PriorityLdapClientFactory(const LdapClientPoolConfig::Servers& servers);

    // thread::SharedPoolFactory
    base::SharedPtr<LdapClient> create() override;
    bool check(LdapClient& client) override;

    void setFailedTimeout(const base::Timeout& timeout);
    base::Timeout failedTimeout() const;
    // Servers now skipped.
    std::uint32_t failed() const;

private:
    mutable thread::Mutex m_mutex;
    // Read only after construction.
    const LdapClientPoolConfig::Servers m_servers;
    base::TimeoutSet<LdapConfig> m_failed;         // guarded by m_mutex
};

} // namespace ldap
} // namespace tamrix
