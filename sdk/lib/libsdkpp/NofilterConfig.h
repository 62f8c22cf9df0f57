// The settings by which a mail counts as local and is not filtered: the
// switch, the checks to run (the client address against the local
// networks, the Received header fields against a count limit and a
// pattern), the local networks, the most Received fields allowed and the
// pattern each must match. A plain copyable record with its defaults:
// off, no check, no network, 0 fields, and a pattern for bracketed address
// literals of the private and loopback ranges.
#pragma once

#include "libbase/Regex.h"
#include "libnet/IpAddressScope.h"

#include <cstdint>

namespace tamrix {
namespace sdkpp {

struct NofilterConfig {
    // Bits of `checks`.
    static constexpr std::uint32_t CHECK_CLIENT_ADDRESS = 1;
    static constexpr std::uint32_t CHECK_RECEIVED_HEADERS = 2;
    static const char* const DEFAULT_RECEIVED_HEADER_REGEX;

    NofilterConfig();

    bool enabled;
    std::uint32_t checks;
    net::IpAddressScope<bool> localNetworks;
    std::uint32_t maxReceivedHeaders;
    base::Regex receivedHeaderRegex;
};

} // namespace sdkpp
} // namespace tamrix
