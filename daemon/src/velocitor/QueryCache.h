// The answers of one query kind, remembered for a fixed lifetime: query()
// answers a request from the cache, or on a miss asks the servers through
// the library pool and stores whatever they answered, negative answers
// included, with an expiry counted from the moment the question began.
// Failures are never stored: the library pool's exception passes through
// and the next identical question asks again. An expired entry is served
// until the next sweep (at most a tenth of the lifetime later). The keys
// come from the peers (client address, sender, recipient), so the cache
// holds at most maxEntries answers: above that an answer is still asked
// and returned, just not remembered (workers finishing at the same moment
// may each add one more). The library pool is not owned and must outlive
// the cache. Safe for several worker threads at once; no lock is held while
// the servers are asked.
#pragma once

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libthread/SharedCache.h"
#include "libvelocitor/ClientPool.h"
#include "velocitor/RequestOrder.h"

#include <cstddef>

namespace tamrix {
namespace sorvane {
namespace velocitor {

template <class Request, class Response>
class QueryCache : public thread::SharedCache<Request, Response, RequestOrder> {
public:
    QueryCache(tamrix::velocitor::ClientPool& pool, const base::Timeout& lifetime, std::size_t maxEntries)
        : thread::SharedCache<Request, Response, RequestOrder>(lifetime), m_pool(pool), m_maxEntries(maxEntries)
    {
    }

    void query(const Request& request, Response& response, const base::Timestamp& now)
    {
        if (this->get(request, response, now))
            return;
        m_pool.query(request, response);
        if (this->size() < m_maxEntries)
            this->set(request, response, now);
    }

private:
    tamrix::velocitor::ClientPool& m_pool;
    const std::size_t m_maxEntries;
};

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
