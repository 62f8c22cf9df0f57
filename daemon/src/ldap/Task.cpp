/*
 * Bridges the job queue to the directory: each queued search a worker takes is answered by
 * ClientPool::search.
 */
#include "ldap/Task.h"

namespace tamrix {
namespace sorvane {
namespace ldap {

Task::Task(base::SharedPtr<SearchQueue> queue, ClientPool& pool)
    : thread::JobQueueWorker<SearchQueue>(queue), m_pool(pool)
{
}

bool Task::process(const tamrix::ldap::LdapSearch& search)
{
    return m_pool.search(search);
}

} // namespace ldap
} // namespace sorvane
} // namespace tamrix
