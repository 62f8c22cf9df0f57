// The settings of a velocitor client pool: what the client offers in the
// setup handshake (version, name, parameters), the time-outs of one query
// exchange, of a connect with its handshake and of parking a failed server
// address, the retries of a failed query, the byte limit of one response
// record, the servers by priority (a lower number is tried first), and the
// sizing of the pool (base period and starting value of its usage average,
// and the most connections, 0 standing for 4294967295). A plain record with
// its defaults, copied by the pool and its factory.
#pragma once

#include "libbase/Timeout.h"
#include "libnet/HostPort.h"
#include "libvelocitor/ProtocolVersion.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>

namespace tamrix {
namespace velocitor {

struct ClientPoolConfig {
    typedef std::map<std::string, std::string> Setup;
    typedef std::map<std::uint32_t, std::list<net::HostPort>> Servers;

    static constexpr ProtocolVersion DEFAULT_PROTOCOL_VERSION = BINARY_PROTOCOL_VERSION;
    // Seconds.
    static constexpr double DEFAULT_DATA_TIMEOUT = 30.0;
    static constexpr double DEFAULT_CONNECT_TIMEOUT = 10.0;
    static constexpr double DEFAULT_FAIL_TIMEOUT = 5.0;
    static constexpr double DEFAULT_AVERAGE_TIME = 30.0;
    static constexpr std::uint32_t DEFAULT_RETRIES = 3;
    // 10 MiB.
    static constexpr std::uint64_t DEFAULT_MAX_PACKET_SIZE = 10485760;
    static constexpr std::uint64_t DEFAULT_INITIAL_POOL_SIZE = 5;
    // No limit.
    static constexpr std::uint64_t DEFAULT_MAX_POOL_SIZE = 0;
    // A server configured without a port.
    static constexpr std::uint16_t DEFAULT_PORT = 11223;

    ClientPoolConfig();

    ProtocolVersion version;
    std::string name;
    Setup setup;
    // One query exchange, from the moment the attempt holds its connection.
    base::Timeout dataTimeout;
    // Further attempts after a failed one.
    std::uint32_t retries;
    // The byte limit of one response record.
    std::uint64_t maxPacketSize;
    Servers servers;
    // The TCP connect, and the whole setup handshake.
    base::Timeout connectTimeout;
    // How long an address whose connect or handshake failed is skipped.
    base::Timeout failTimeout;
    // Base period of the pool's usage average; above 0.
    base::Timeout averageTime;
    std::uint64_t initialPoolSize;
    std::uint64_t maxPoolSize;
};

} // namespace velocitor
} // namespace tamrix
