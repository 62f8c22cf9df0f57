#include "ldap/ClientPool.h"

#include "libbase/Timestamp.h"
#include "libldap/LdapError.h"

namespace tamrix {
namespace sorvane {
namespace ldap {

const base::Timeout ClientPool::ANSWER_TIMEOUT(10.0);

ClientPool::ClientPool(const ClientPoolConfig& config, const base::Timeout& answerTimeout)
    : m_pool(config), m_answerTimeout(answerTimeout)
{
    m_pool.setLimits(1, config.connections);
}

bool ClientPool::search(const tamrix::ldap::LdapSearch& search)
{
    base::SharedPtr<tamrix::ldap::LdapClient> client = m_pool.acquire();
    base::SharedPtr<tamrix::ldap::LdapSearchResult> result = client->search(search);
    const base::Timestamp deadline = base::Timestamp::now() + m_answerTimeout;
    bool found = false;
    // A search reference says nothing about the recipient; only an entry
    // or the end of the search does.
    for (;;) {
        const double remaining = deadline - base::Timestamp::now();
        // A fetch time-out of exactly 0 would wait without limit.
        if (remaining <= 0.0)
            throw tamrix::ldap::LdapFetchTimedOut(__FILE__, __LINE__);
        found = result->fetchNext(base::Timeout(remaining));
        if (found || !result->more())
            break;
    }
    try {
        result->abandon();
    } catch (const debug::Exception&) {
        // The answer stands; the connection that could not abandon is
        // closed when it is released unmarked.
        return found;
    }
    m_pool.reuse(client);
    return found;
}

void ClientPool::flush()
{
    m_pool.flush();
}

} // namespace ldap
} // namespace sorvane
} // namespace tamrix
