// The LDAP module's workers: a fixed number of threads that take searches
// from one job queue and answer them through the ClientPool. search()
// posts a search and blocks its caller (a fiber parks in its scheduler)
// until a worker has answered; a worker's failure reaches the caller as
// thread::FutureFailed with the directory error's text. After shutdown()
// queued and new posts throw thread::FutureCanceled "Future canceled";
// a search already running is still answered. wait() joins the threads.
#pragma once

#include "ldap/ClientPool.h"
#include "libbase/SharedPtr.h"
#include "libldap/LdapSearch.h"
#include "libscheduler/SchedulerCondition.h"
#include "libthread/Condition.h"
#include "libthread/JobQueue.h"
#include "libthread/Thread.h"

#include <cstdint>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace ldap {

typedef thread::JobQueue<tamrix::ldap::LdapSearch, bool, scheduler::SchedulerCondition, thread::Condition>
    SearchQueue;

class ThreadPool {
public:
    ThreadPool(ClientPool& pool, unsigned long count);
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    void start();
    bool search(const tamrix::ldap::LdapSearch& search);
    void shutdown();
    void wait();
    bool isAlive() const;

private:
    ClientPool& m_pool;
    const std::uint64_t m_count;
    // Changed only by start() and wait(), on the module owner's thread.
    std::vector<base::SharedPtr<thread::Thread>> m_threads;
    SearchQueue m_queue;
};

} // namespace ldap
} // namespace sorvane
} // namespace tamrix
