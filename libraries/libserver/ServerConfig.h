// The settings of a connection server: how many connections may run at once
// (0: no limit), how long one poll of the listeners, or one sleep of the
// accept loop, lasts, and whether a client the server cannot serve now
// (over the limit, or with no descriptor left in the process) is refused
// at once through the factory's refuse() instead of waiting in the
// listening socket's backlog until it can be served. A plain record; the
// constructor sets the defaults.
#pragma once

#include <cstdint>

namespace tamrix {
namespace server {

constexpr uint32_t DEFAULT_CONNECTION_LIMIT = 0;
// Seconds.
constexpr double DEFAULT_ACCEPT_TIMEOUT = 0.1;
// The backlog of listen calls that give none.
constexpr unsigned int DEFAULT_LISTEN_BACKLOG = 32;

struct ServerConfig {
    ServerConfig()
        : maxConnections(DEFAULT_CONNECTION_LIMIT), acceptTimeout(DEFAULT_ACCEPT_TIMEOUT), refuseOverLimit(false)
    {
    }

    uint32_t maxConnections;
    double acceptTimeout;
    bool refuseOverLimit;
};

} // namespace server
} // namespace tamrix
