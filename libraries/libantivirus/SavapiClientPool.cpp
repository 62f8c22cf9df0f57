/*
 * Hides a thread-shared pool of SavapiClient connections behind scanFile() and a few size
 * accessors. Implementation holds the copied settings, the factory that opens and checks
 * connections, the socket event the pool waits on, and the pool itself. scanFile() takes a
 * connection, scans, and returns the connection with reuse() only on success. On any failure it
 * loops into a fresh attempt until the retry count is used up.
 */
#include "libantivirus/SavapiClientPool.h"

#include "libantivirus/AntivirusEngineDead.h"
#include "libantivirus/AntivirusException.h"
#include "libantivirus/SavapiClientFactory.h"
#include "libio/IoException.h"
#include "libio/Path.h"
#include "libnet/SocketFactory.h"
#include "libnet/SocketSharedPoolEvent.h"
#include "libthread/SharedPool.h"

namespace tamrix {
namespace antivirus {

namespace {

const char* const QUERY_FAILED = "SAVAPI server query failed";

} // namespace

// Destroyed in reverse order: the pool before the event it locks with and
// the factory it makes connections with.
struct SavapiClientPool::Implementation {
    // Members are built in declaration order, so config, factory and event exist before the pool
    // that is handed factory and event. The pool starts with a lower limit of 1 and an upper limit
    // of DEFAULT_MAX_POOL_SIZE.
    Implementation(const base::SharedPtr<net::SocketFactory>& sockets, const AviraSavapiConfig& settings)
        : config(settings), factory(sockets, settings), event(*sockets),
          pool(factory, event, base::Timeout(DEFAULT_AVERAGE_TIME), DEFAULT_START_AVERAGE)
    {
        pool.setLimits(1, DEFAULT_MAX_POOL_SIZE);
    }

    AviraSavapiConfig config;
    SavapiClientFactory factory;
    net::SocketSharedPoolEvent event;
    thread::SharedPool<SavapiClient> pool;
};

SavapiClientPool::SavapiClientPool(const base::SharedPtr<net::SocketFactory>& sockets,
                                   const AviraSavapiConfig& config)
    : m_impl(new Implementation(sockets, config))
{
}

SavapiClientPool::~SavapiClientPool() = default;

std::size_t SavapiClientPool::scanFile(const io::Path& path, SavapiClient::Alerts& alerts,
                                       ScanTermSet& termination, const base::Timeout& timeout)
{
    // Counts attempts including the first. Example with retries 2: attempt 1 fails and 1 <= 2
    // continues, attempt 2 fails and 2 <= 2 continues, attempt 3 fails and 3 <= 2 is false, so
    // that failure is passed on after three attempts.
    std::uint64_t attempts = 0;
    for (;;) {
        ++attempts;
        // Both outputs are reset on every attempt, so a failed attempt's partial alerts or reasons
        // never reach the caller.
        alerts.clear();
        termination = ScanTermSet();
        try {
            // A connection that failed goes back unmarked and is closed.
            const base::SharedPtr<SavapiClient> client = m_impl->pool.acquire();
            const std::size_t found = client->scanFile(path, alerts, termination, timeout);
            // Only a scan that returned puts its connection back for reuse. The client's count is
            // passed through unchanged.
            m_impl->pool.reuse(client);
            return found;
        } catch (const io::IoException&) {
            if (attempts <= m_impl->config.retries)
                continue;
            // The I/O failure is raised again as io::IoException with QUERY_FAILED in front of its
            // message, for example "SAVAPI server query failed: connect: ...".
            debug::rethrow<io::IoException>(QUERY_FAILED);
        } catch (const AntivirusException&) {
            if (attempts <= m_impl->config.retries)
                continue;
            throw;
        } catch (const AntivirusEngineDead&) {
            if (attempts <= m_impl->config.retries)
                continue;
            throw;
        }
    }
}

void SavapiClientPool::setMaxPoolSize(std::uint32_t size)
{
    // The value goes to the pool unchanged; 0 reads back as 4294967295 through maxPoolSize().
    m_impl->pool.setMaximum(size);
}

std::uint32_t SavapiClientPool::maxPoolSize() const
{
    return static_cast<std::uint32_t>(m_impl->pool.maximum());
}

void SavapiClientPool::flush()
{
    m_impl->pool.flush();
}

std::uint32_t SavapiClientPool::connections() const
{
    return static_cast<std::uint32_t>(m_impl->pool.size());
}

std::uint32_t SavapiClientPool::requests() const
{
    return static_cast<std::uint32_t>(m_impl->pool.requests());
}

} // namespace antivirus
} // namespace tamrix
