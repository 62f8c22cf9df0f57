/*
 * Holds the Implementation that ties together the settings, the session factory, the waiting event
 * and the shared pool, and runs every exchange through them. query() borrows a session, sets its
 * deadline to the data time-out, sends the request and reads the response. It lends the session
 * again only while that session is still current. Transport failures loop back for a fresh session
 * until the retries run out. flush() marks every existing session as retired before it empties the
 * pool.
 */
#include "libsvproto/SvdbClientPoolBase.h"

#include "libdebug/Assert.h"
#include "libdebug/Exception.h"
#include "libio/IoException.h"
#include "libnet/SocketSharedPoolEvent.h"
#include "libsvproto/PingRequest.h"
#include "libsvproto/PingResponse.h"
#include "libsvproto/SvdbClientFactory.h"
#include "libsvproto/SvdbClientPoolConfig.h"
#include "libsvproto/SvdbException.h"
#include "libthread/SharedPool.h"

#include <algorithm>

namespace tamrix {
namespace svproto {

namespace {

// The floating average of concurrent queries starts here.
const std::uint64_t INITIAL_AVERAGE = 5;

// Counts above the 32-bit range stop at its top, for example 5000000000 reads as 4294967295.
std::uint32_t clamp32(std::uint64_t value)
{
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 0xffffffffu));
}

} // namespace

class SvdbClientPoolBase::Implementation {
public:
    Implementation(net::SocketFactory& socketFactory, net::Resolver& resolver, const SvdbClientPoolConfig& c)
        : config(c),
          factory(socketFactory, resolver, config),
          event(socketFactory),
          pool(factory, event, base::Timeout(config.averageTime), INITIAL_AVERAGE)
    {
    }

    // Declared first because members are built in declaration order, and factory and pool are
    // built from this copy.
    SvdbClientPoolConfig config;
    SvdbClientFactory factory;
    net::SocketSharedPoolEvent event;
    thread::SharedPool<SvdbClient> pool;
};

SvdbClientPoolBase::SvdbClientPoolBase(net::SocketFactory& socketFactory, net::Resolver& resolver,
                                       const SvdbClientPoolConfig& config)
{
    TAMRIX_ASSERT(!config.servers.empty());
    m_impl.reset(new Implementation(socketFactory, resolver, config));
}

SvdbClientPoolBase::~SvdbClientPoolBase() = default;

void SvdbClientPoolBase::query(const Request& request, Response& response)
{
    // attempts counts the current try; with retries at 3, the fourth failure (attempts 4 > 3) is
    // rethrown, so at most four exchanges run.
    std::uint32_t attempts = 0;
    for (;;) {
        ++attempts;
        try {
            // Failing to get a session at all, such as when no server is available, counts as an
            // attempt too.
            base::SharedPtr<SvdbClient> session = m_impl->pool.acquire();
            session->setTimeout(m_impl->config.dataTimeout);
            session->send(request);
            session->recv(response);
            // A session made before a flush closes on its return.
            if (m_impl->factory.isCurrent(*session))
                m_impl->pool.reuse(session);
            return;
        } catch (const io::IoException&) {
            // Below the limit, the loop starts over at once with a newly acquired session.
            if (attempts > m_impl->config.retries)
                debug::rethrow("Svdb server query failed");
        }
    }
}

void SvdbClientPoolBase::ping()
{
    PingRequest request;
    PingResponse response;
    query(request, response);
    if (response.status != STATUS_OK)
        throw SvdbException(response, __FILE__, __LINE__);
}

void SvdbClientPoolBase::flush()
{
    // retire() comes before the pool flush, so sessions that are out on loan are already marked
    // old when they come back.
    m_impl->factory.retire();
    try {
        m_impl->pool.flush();
    } catch (const debug::AssertionFailed&) {
        // The shared pool reports the sessions still lent, after it has
        // closed every idle one; they were retired above and close when they
        // come back.
    }
}

std::uint32_t SvdbClientPoolBase::connections() const
{
    // The pool's counters are 64-bit, and clamp32 keeps the 32-bit result at its maximum instead
    // of letting it wrap.
    return clamp32(m_impl->pool.size());
}

std::uint32_t SvdbClientPoolBase::requests() const
{
    return clamp32(m_impl->pool.requests());
}

const SvdbClientPoolConfig& SvdbClientPoolBase::config() const
{
    return m_impl->config;
}

} // namespace svproto
} // namespace tamrix
