/*
 * Puts the pool interface in front of a generic shared pool that is fed by a priority factory and
 * a pool event. Every call forwards unchanged to that pool.
 */
#include "libldap/LdapClientPool.h"

#include "libldap/PriorityLdapClientFactory.h"
#include "libthread/DefaultSharedPoolEvent.h"
#include "libthread/SharedPool.h"

namespace tamrix {
namespace ldap {

// Destroyed in reverse: the pool closes its idle clients before the event
// and the factory it uses go.
struct LdapClientPool::Implementation {
    // Members are built in declaration order, so the factory and event exist before the pool that
    // receives references to them.
    explicit Implementation(const LdapClientPoolConfig& config)
        : factory(config.servers), pool(factory, event, config.average, config.initialSize)
    {
    }

    PriorityLdapClientFactory factory;
    thread::DefaultSharedPoolEvent event;
    thread::SharedPool<LdapClient> pool;
};

// Copies of this object share one Implementation and therefore one pool.
LdapClientPool::LdapClientPool(const LdapClientPoolConfig& config)
    : m_impl(base::make_shared<Implementation>(config))
{
}

base::SharedPtr<LdapClient> LdapClientPool::acquire()
{
    return m_impl->pool.acquire();
}

void LdapClientPool::reuse(const base::SharedPtr<LdapClient>& client)
{
    m_impl->pool.reuse(client);
}

void LdapClientPool::flush()
{
    m_impl->pool.flush();
}

void LdapClientPool::setLimits(unsigned long min, unsigned long max)
{
    m_impl->pool.setLimits(min, max);
}

unsigned long LdapClientPool::requests() const
{
    return m_impl->pool.requests();
}

unsigned long LdapClientPool::size() const
{
    return m_impl->pool.size();
}

} // namespace ldap
} // namespace tamrix
