// The settings of one DNS blacklist: the zones asked, in order, and the
// answer addresses that count as a listing (empty: the listing answers of
// RFC 5782, see DnsBlacklist). Both empty by default. Plain value.
#pragma once

#include "libdns/IpAddressRanges.h"

#include <string>
#include <vector>

namespace tamrix {
namespace dns {

struct DnsBlacklistConfig {
    std::vector<std::string> zones;
    IpAddressRanges ranges;
};

} // namespace dns
} // namespace tamrix
