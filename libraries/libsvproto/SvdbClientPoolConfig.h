// The settings of a classification-database client pool: the session
// settings it extends, the servers by priority group (a lower number is
// tried first; the map must not be empty), the time-outs of connecting, of
// one exchange and of parking a failed address, the window of the average
// that sizes the pool, and the number of retries of a failed exchange. A
// plain record, copied by the pool.
#pragma once

#include "libbase/Timeout.h"
#include "libnet/HostPort.h"
#include "libsvproto/SvdbClientConfig.h"

#include <cstdint>
#include <list>
#include <map>

namespace tamrix {
namespace svproto {

struct SvdbClientPoolConfig : public SvdbClientConfig {
    typedef std::map<std::uint32_t, std::list<net::HostPort>> Servers;

    // Seconds.
    static constexpr double DEFAULT_CONNECT_TIMEOUT = 10.0;
    static constexpr double DEFAULT_DATA_TIMEOUT = 30.0;
    static constexpr double DEFAULT_FAIL_TIMEOUT = 5.0;
    static constexpr double DEFAULT_AVERAGE_TIME = 30.0;
    static constexpr std::uint32_t DEFAULT_RETRIES = 3;

    SvdbClientPoolConfig()
        : connectTimeout(DEFAULT_CONNECT_TIMEOUT),
          dataTimeout(DEFAULT_DATA_TIMEOUT),
          failTimeout(DEFAULT_FAIL_TIMEOUT),
          averageTime(DEFAULT_AVERAGE_TIME),
          retries(DEFAULT_RETRIES)
    {
    }

    Servers servers;
    // The TCP connect, and then afresh the whole handshake.
    base::Timeout connectTimeout;
    // One request and its complete response.
    base::Timeout dataTimeout;
    // How long an address whose connect or handshake failed is skipped.
    base::Timeout failTimeout;
    // Window in seconds of the average of concurrent use; above 0.
    double averageTime;
    // Further attempts after a failed exchange.
    std::uint32_t retries;
};

} // namespace svproto
} // namespace tamrix
