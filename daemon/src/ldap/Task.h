// One worker of the LDAP module: takes searches from the job queue and
// answers each with whether the directory holds a matching entry, until
// the queue's workers' side is cancelled. A failed search answers its
// poster with the error's text; the worker goes on with the next job.
#pragma once

#include "ldap/ClientPool.h"
#include "ldap/ThreadPool.h"
#include "libthread/JobQueueWorker.h"

namespace tamrix {
namespace sorvane {
namespace ldap {

class Task : public thread::JobQueueWorker<SearchQueue> {
public:
    Task(base::SharedPtr<SearchQueue> queue, ClientPool& pool);

    // thread::JobQueueWorker
    bool process(const tamrix::ldap::LdapSearch& search) override;

private:
    ClientPool& m_pool;
};

} // namespace ldap
} // namespace sorvane
} // namespace tamrix
