// Tells whether a client's IPv4 address is listed by DNS blacklist zones:
// asks each zone in turn for the A records of the reversed address under
// it (192.0.2.99 under z.example: 99.2.0.192.z.example), as written (no
// search list, no CNAME followed), and stops at the first zone with an
// answer that counts: one inside the configured ranges or, with none
// configured, one in 127.0.0.0/8 outside 127.255.255.0/24 (answers
// elsewhere come from resolvers that rewrite unknown names, and the
// 127.255.255.x ones report a refused or over-limit query). A client
// address that is not IPv4 is not listed and no question is asked.
//
// Given the resolver, which must outlive it, and the settings (copied).
// Failures: every failure of the resolution but net::NameNotFound (which
// means "not listed by this zone") leaves check() at once, the later zones
// unasked: net::OperationTimedOut, AresError, "bad response",
// debug::InvalidArgumentException for a bad question name. Holds nothing
// that changes: check() may run for several clients at once.
#pragma once

#include "libdns/DnsBlacklistConfig.h"
#include "libdns/IpAddressRanges.h"

#include <string>
#include <vector>

namespace tamrix {
namespace net {
class IpAddress;
}

namespace dns {

class Resolver;

class DnsBlacklist {
public:
    DnsBlacklist(Resolver& resolver, const DnsBlacklistConfig& config);

    // True when listed; *zone (when given) then receives the zone that
    // listed the address, and is left alone otherwise.
    bool check(const net::IpAddress& address, std::string* zone);

private:
    bool counts(const net::IpAddress& answer) const;

    Resolver& m_resolver;
    std::vector<std::string> m_zones;
    IpAddressRanges m_ranges;
};

} // namespace dns
} // namespace tamrix
