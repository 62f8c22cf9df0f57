// The resolver through which the daemon asks every name question: forward
// lookups of host names, reverse lookups of addresses and typed DNS
// questions. It owns a cached DNS client and keeps the resolver
// configuration, the hosts table and the host aliases that were installed
// when it was built (dns::reload installs new ones for resolvers built
// later).
//
// Forward lookup: one host-alias step (the alias's name asked without the
// search list), an address literal (a name starting with a digit that
// parses as an address) taken as it is, then the sources in the
// configured order: DNS (A, and AAAA as well, IPv4 addresses first) and
// the hosts file. Typed questions try the candidate names (search list,
// ndots) in turn. Reverse lookup asks for the PTR record of the address
// under in-addr.arpa or ip6.arpa, DNS only.
//
// Given the client's settings and the socket and select factories, which
// must outlive it; waits for answers only through the select factory.
// Failures: net::NameNotFound "name <name> not found" (for the name as the
// caller gave it); debug::InvalidArgumentException "bad name: <name>" for
// an absolute name ending in two dots; typed and reverse questions pass the
// client's failures (net::OperationTimedOut, AresError, "bad response",
// CNAME chain too long), which a forward lookup turns into a failed DNS
// step; construction fails with the client's and the tables' failures.
// Safe to use from several threads and fibers at once.
#pragma once

#include "libbase/UniquePtr.h"
#include "libdns/DnsValues.h"
#include "libdns/ResolverFlags.h"
#include "libnet/IpAddress.h"
#include "libnet/Resolver.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace net {
class SelectFactory;
class SocketFactory;
} // namespace net

namespace dns {

struct DnsResolverConfig;

class Resolver : public net::Resolver {
public:
    Resolver(const DnsResolverConfig& config, net::SocketFactory& socketFactory,
             net::SelectFactory& selectFactory);
    // DnsResolverConfig::DEFAULT over the process-wide default factories.
    Resolver();
    ~Resolver() override;
    Resolver(const Resolver&) = delete;
    Resolver& operator=(const Resolver&) = delete;

    using net::Resolver::lookup;

    // All flags set; null canonical, aliases and servers.
    void lookup(const std::string& name, std::vector<net::IpAddress>* addresses) override;
    // Appends a literal's address; otherwise the first source that knows
    // the name replaces addresses, canonical and aliases (each when
    // given). A non-empty servers list replaces the configured name
    // servers. True whenever it returns.
    bool lookup(const std::string& name, std::vector<net::IpAddress>* addresses, std::string* canonical,
                std::vector<std::string>* aliases, const std::vector<net::IpAddress>* servers,
                ResolverFlagSet flags);

    std::string lookup(const net::IpAddress& address) override;
    std::string lookup(const net::IpAddress& address, const std::vector<net::IpAddress>* servers);

    // The PTR question name of an IPv4 or IPv6 address.
    static std::string reverseName(const net::IpAddress& address);

    // For A, AAAA, Mx, Txt, Ptr and Ns: the records of the first candidate
    // name that has any, appended to values.
    template <class T>
    void resolve(const std::string& name, std::vector<T>* values, std::string* canonical,
                 std::vector<std::string>* aliases, const std::vector<net::IpAddress>* servers,
                 ResolverFlagSet flags);
    // The CNAME records of the first candidate name that has any; no chain
    // is followed.
    void resolve(const std::string& name, std::vector<Cname>* values, const std::vector<net::IpAddress>* servers,
                 ResolverFlagSet flags);

    // Names held by the client's positive and negative caches of T (A, Mx,
    // Cname, Ptr, Txt, Ns).
    template <class T>
    std::uint64_t cacheSize() const;
    template <class T>
    std::uint64_t negcacheSize() const;

private:
    class Implementation;
    base::UniquePtr<Implementation> m_impl;
};

} // namespace dns
} // namespace tamrix
