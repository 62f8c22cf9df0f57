/*
 * Clients come from the first server, in priority order, that is not in the failed set and that
 * connects. Servers within one priority are shuffled again on every call. Each failed connect
 * records its server in m_failed, and the failure's text and origin become the text and origin of
 * the final LdapError. m_mutex guards m_failed on every path except the connect itself.
 */
#include "libldap/PriorityLdapClientFactory.h"

#include "libldap/LdapError.h"
#include "libthread/Locked.h"
#include "libthread/Unlocked.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace tamrix {
namespace ldap {

PriorityLdapClientFactory::PriorityLdapClientFactory(const LdapClientPoolConfig::Servers& servers)
    : m_servers(servers), m_failed(base::Timeout(0.0))
{
}

base::SharedPtr<LdapClient> PriorityLdapClientFactory::create()
{
    thread::Locked locked(m_mutex);
    // These defaults are thrown only when no connect was attempted; every caught failure
    // overwrites all three, so the throw carries the last one.
    std::string message = "No server available";
    const char* file = __FILE__;
    unsigned int line = __LINE__;

    const base::Timestamp now = base::Timestamp::now();
    // Brought up to the current time before any contains() check in this call.
    m_failed.update(now);
    for (const LdapClientPoolConfig::Servers::value_type& priority : m_servers) {
        std::vector<LdapConfig> servers(priority.second.begin(), priority.second.end());
        // An in-place shuffle: each position i swaps with a random position from 0 to i. For three
        // servers, i=1 swaps with 0 or 1, then i=2 with 0, 1 or 2.
        for (std::size_t i = 1; i < servers.size(); ++i)
            std::swap(servers[i], servers[static_cast<std::size_t>(std::rand()) % (i + 1)]);
        for (const LdapConfig& server : servers) {
            if (m_failed.contains(server))
                continue;
            try {
                base::SharedPtr<LdapClient> client;
                {
                    // The lock is released only for the connect. Leaving the scope, by return or
                    // by exception, takes it again, so the catch below updates m_failed under the
                    // lock.
                    thread::Unlocked unlocked(m_mutex);
                    client = base::make_shared<LdapClient>(server);
                }
                return client;
            } catch (const debug::Exception& e) {
                m_failed.insert(server);
                message = e.message();
                file = e.file();
                line = e.line();
            }
        }
    }
    throw LdapError(message, file, line);
}

bool PriorityLdapClientFactory::check(LdapClient& client)
{
    // The pool's health check is just the client's own liveness test.
    return client.isAlive();
}

void PriorityLdapClientFactory::setFailedTimeout(const base::Timeout& timeout)
{
    thread::Locked locked(m_mutex);
    m_failed.setTimeout(timeout);
}

base::Timeout PriorityLdapClientFactory::failedTimeout() const
{
    thread::Locked locked(m_mutex);
    return m_failed.timeout();
}

std::uint32_t PriorityLdapClientFactory::failed() const
{
    thread::Locked locked(m_mutex);
    return static_cast<std::uint32_t>(m_failed.size());
}

} // namespace ldap
} // namespace tamrix
