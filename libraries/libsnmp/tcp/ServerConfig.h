// The settings of the TCP agent: the threaded server's (with a limit of
// simultaneous connections), the community a request must carry (compared
// byte for byte), the largest response message, how long a connection may
// take to deliver its next request (the idle read time-out, counted from
// the end of the previous response) and how long writing one response may
// take. A plain record; the constructor sets the defaults.
#pragma once

#include "libbase/Timeout.h"
#include "libserver/ServerConfig.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tamrix {
namespace snmp {
namespace tcp {

struct ServerConfig {
    static constexpr uint32_t DEFAULT_MAX_CONNECTIONS = 16;
    static constexpr std::size_t DEFAULT_MAX_MESSAGE_SIZE = 65535;
    // Seconds.
    static constexpr double DEFAULT_IDLE_TIMEOUT = 60.0;
    static constexpr double DEFAULT_SEND_TIMEOUT = 10.0;

    ServerConfig()
        : maxMessageSize(DEFAULT_MAX_MESSAGE_SIZE), idleTimeout(DEFAULT_IDLE_TIMEOUT), sendTimeout(DEFAULT_SEND_TIMEOUT)
    {
        server.maxConnections = DEFAULT_MAX_CONNECTIONS;
    }

    server::ServerConfig server;
    std::string community;
    std::size_t maxMessageSize;
    base::Timeout idleTimeout;
    base::Timeout sendTimeout;
};

} // namespace tcp
} // namespace snmp
} // namespace tamrix
