// The virus scan of the spam engine's worker threads: a small shared pool of
// connections to the local antivirus daemon. Given a socket factory and the
// settings; scanFile() names a file to the daemon and returns its alerts and
// termination reasons as SavapiClient::scanFile does.
//
// Connections are opened on demand (SavapiClientFactory: greeting and
// options once per connection), reused while they stay healthy, and closed
// after any failure. A failed scan is tried again at once on another
// connection, at most `retries` more times; the last failure reaches the
// caller: AntivirusException or AntivirusEngineDead unchanged, an
// io::IoException (refused connect, broken send) as io::IoException
// "SAVAPI server query failed: <message>".
//
// The pool's size follows the floating average of the scans in progress
// (window DEFAULT_AVERAGE_TIME, at least 1, at most the maximum, 3 unless
// changed); callers beyond it wait for a connection, each scan dialogue
// itself being bounded by its time-out. Any number of threads may use the
// pool; connections must all be back before flush() or destruction.
#pragma once

#include "libantivirus/AviraSavapiConfig.h"
#include "libantivirus/SavapiClient.h"
#include "libbase/SharedPtr.h"
#include "libbase/UniquePtr.h"

#include <cstddef>
#include <cstdint>

namespace tamrix {
namespace io {
class Path;
}

namespace net {
class SocketFactory;
}

namespace antivirus {

class SavapiClientPool {
public:
    // Seconds over which the number of scans in progress is averaged.
    static constexpr double DEFAULT_AVERAGE_TIME = 30.0;
    static constexpr std::uint64_t DEFAULT_START_AVERAGE = 1;
    static constexpr std::uint32_t DEFAULT_MAX_POOL_SIZE = 3;

    // Opens no connection.
    SavapiClientPool(const base::SharedPtr<net::SocketFactory>& sockets, const AviraSavapiConfig& config);
    ~SavapiClientPool();
    SavapiClientPool(const SavapiClientPool&) = delete;
    SavapiClientPool& operator=(const SavapiClientPool&) = delete;

    // The alert map and the termination set hold the last attempt's results.
    std::size_t scanFile(const io::Path& path, SavapiClient::Alerts& alerts, ScanTermSet& termination,
                         const base::Timeout& timeout);

    // 0: no upper limit (4294967295); the lower limit stays 1.
    void setMaxPoolSize(std::uint32_t size);
    std::uint32_t maxPoolSize() const;
    // Closes the idle connections; no scan may be in progress.
    void flush();
    // Open connections, idle and lent.
    std::uint32_t connections() const;
    // Scans waiting for a connection or holding one.
    std::uint32_t requests() const;

private:
    struct Implementation;
    base::UniquePtr<Implementation> m_impl;
};

} // namespace antivirus
} // namespace tamrix
