// The settings of the cached DNS client: the name servers to ask (empty:
// those of the host's resolver configuration), the port they listen on,
// the bound on names held by each of its fourteen caches and the bound on
// the bytes they hold together. DEFAULT holds the defaults and is what the
// system's clients are built from.
#pragma once

#include "libnet/IpAddress.h"

#include <cstdint>
#include <vector>

namespace tamrix {
namespace dns {

struct DnsResolverConfig {
    static constexpr std::uint64_t DEFAULT_MAXCACHESIZE = 10000;
    // Room for some hundred thousand ordinary answers, and a bound on what
    // a few domains with huge TXT records can make the process grow by.
    static constexpr std::uint64_t DEFAULT_MAXCACHEBYTES = 64 * 1024 * 1024;
    static constexpr std::uint16_t DEFAULT_PORT = 53;
    static const DnsResolverConfig DEFAULT;

    DnsResolverConfig();

    std::vector<net::IpAddress> nameservers;
    std::uint64_t maxCacheSize;
    std::uint64_t maxCacheBytes;
    // UDP and TCP port of every server, the configured and the per-call ones.
    std::uint16_t port;
};

} // namespace dns
} // namespace tamrix
