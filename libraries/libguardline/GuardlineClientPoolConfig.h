// The settings of the guardline admission client: time-outs, the
// configured servers by priority (a lower number is preferred), the
// per-server pool's demand average, the retries of the session flow, the
// interval of resolving the configured host names, the protocol version,
// and in `broadcast` the settings of server discovery. Plain copyable
// records with their defaults from the DEFAULT_ constants; the
// configuration fills them, each generation works on its own copy. A
// per-server pool keeps a reference to the record it was made from, so the
// record must outlive it. Durations are seconds.
#pragma once

#include "libbase/Timeout.h"
#include "libguardline/GuardlineCommon.h"
#include "libnet/HostPort.h"
#include "libnet/SocketAddress.h"

#include <cstdint>
#include <list>
#include <map>
#include <set>

namespace tamrix {
namespace guardline {

struct GuardlineBroadcastConfig {
    typedef std::map<std::uint32_t, std::set<net::SocketAddress>> Addresses;

    static constexpr double DEFAULT_BROADCAST_TIMEOUT = 120.0;
    static constexpr double DEFAULT_DGRAM_RECV_TIMEOUT = 0.1;
    static constexpr double DEFAULT_BROADCAST_INTERVAL = 30.0;

    GuardlineBroadcastConfig();

    // Where discovery pings go, by priority; one beacon per address.
    Addresses broadcastAddresses;
    // How long a found server stays known after its last answer.
    base::Timeout broadcastTimeout;
    // How long a forced receive pass waits for the first answer.
    base::Timeout dgramRecvTimeout;
    // Time between two ping passes.
    base::Timeout broadcastInterval;
};

struct GuardlineClientPoolConfig {
    typedef std::map<std::uint32_t, std::list<net::HostPort>> Servers;

    static constexpr double DEFAULT_CONNECT_TIMEOUT = 15.0;
    static constexpr double DEFAULT_FAIL_TIMEOUT = 1.0;
    static constexpr double DEFAULT_DATA_TIMEOUT = 5.0;
    static constexpr double DEFAULT_AVERAGE_TIME = 1.0;
    static constexpr std::uint32_t DEFAULT_INITIAL_POOL_SIZE = 20;
    static constexpr std::uint32_t DEFAULT_RESEND_RETRIES = 3;
    static constexpr double DEFAULT_RESOLV_INTERVAL = 300.0;
    static constexpr unsigned char DEFAULT_PROTOCOL_MAJOR = 3;
    static constexpr unsigned char DEFAULT_PROTOCOL_MINOR = 0;

    GuardlineClientPoolConfig();

    // Opening a connection and its version handshake.
    base::Timeout connectTimeout;
    // How long a failed server stays out of selection.
    base::Timeout failTimeout;
    // One request and its response.
    base::Timeout dataTimeout;
    // Configured servers in configuration order within a priority.
    Servers servers;
    // Base period of the per-server demand average; above 0.
    base::Timeout averageTime;
    // Starting value of the per-server demand average.
    std::uint32_t initialPoolSize;
    // Further attempts of a failed session request.
    std::uint32_t resendRetries;
    // Between two resolutions of the configured host names.
    base::Timeout resolvInterval;
    // (major, minor); the protocol id is made from it.
    ProtocolVersion protocolVersion;
    GuardlineBroadcastConfig broadcast;
};

} // namespace guardline
} // namespace tamrix
