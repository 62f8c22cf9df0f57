/*
 * Resolves host names to addresses, addresses to names and names to typed records, on top of the
 * cached DNS client. Each Resolver owns an Implementation that takes the installed resolver
 * configuration, hosts table and host aliases at construction, so later reloads do not reach it. A
 * host lookup first maps an alias and accepts a numeric literal. It then asks the sources in the
 * configuration's lookup order ('b' DNS, 'f' hosts file) until one answers. Typed resolution tries
 * each candidate name in turn, and not finding a name throws net::NameNotFound.
 */
#include "libdns/Resolver.h"

#include "libbase/SharedPtr.h"
#include "libdebug/Assert.h"
#include "libdebug/Exception.h"
#include "libdns/CandidateNames.h"
#include "libdns/DnsResolver.h"
#include "libdns/DnsResolverConfig.h"
#include "libdns/HostAliases.h"
#include "libdns/Hosts.h"
#include "libdns/posix/ResolvConf.h"
#include "libnet/NameNotFound.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/ResolverException.h"
#include "libnet/posix/DefaultSelectFactory.h"
#include "libnet/posix/DefaultSocketFactory.h"

namespace tamrix {
namespace dns {

class Resolver::Implementation {
public:
    // The shared pointers keep these tables alive for this resolver after a reload installs
    // others.
    Implementation(const DnsResolverConfig& config, net::SelectFactory& selectFactory)
        : m_client(config, selectFactory),
          m_conf(ResolvConf::instance()),
          m_hosts(Hosts::instance()),
          m_aliases(HostAliases::instance())
    {
    }

    void expand(const std::string& name, std::vector<std::string>& list, ResolverFlagSet flags) const
    {
        // Candidates come from candidateNames with the configuration's search list and ndots
        // option, and the flags are passed through unchanged.
        candidateNames(name, m_conf->search, m_conf->options.ndots, flags, list);
    }

    bool lookup(const std::string& name, std::vector<net::IpAddress>* addresses, std::string* canonical,
                std::vector<std::string>* aliases, const std::vector<net::IpAddress>* servers,
                ResolverFlagSet flags);
    bool lookupDns(const std::string& name, std::vector<net::IpAddress>* addresses, std::string* canonical,
                   std::vector<std::string>* aliases, const std::vector<net::IpAddress>* servers,
                   ResolverFlagSet flags);
    bool lookupFile(const std::string& name, std::vector<net::IpAddress>* addresses, std::string* canonical,
                    std::vector<std::string>* aliases) const;
    std::string lookup(const net::IpAddress& address, const std::vector<net::IpAddress>* servers);

    template <class T>
    void resolve(const std::string& name, std::vector<T>* values, std::string* canonical,
                 std::vector<std::string>* aliases, const std::vector<net::IpAddress>* servers,
                 ResolverFlagSet flags);
    void resolve(const std::string& name, std::vector<Cname>* values, const std::vector<net::IpAddress>* servers,
                 ResolverFlagSet flags);

    DnsResolver m_client;
    base::SharedPtr<ResolvConf> m_conf;
    base::SharedPtr<Hosts> m_hosts;
    base::SharedPtr<HostAliases> m_aliases;
};

namespace {

// The addresses of typed values, in order.
template <class T>
void appendAddresses(const std::vector<T>& values, std::vector<net::IpAddress>& addresses)
{
    for (const T& value : values)
        addresses.push_back(value.address);
}

// Indexed by a 4-bit nibble value in reverseName.
const char HEX_DIGITS[] = "0123456789abcdef";

} // namespace

bool Resolver::Implementation::lookup(const std::string& name, std::vector<net::IpAddress>* addresses,
                                      std::string* canonical, std::vector<std::string>* aliases,
                                      const std::vector<net::IpAddress>* servers, ResolverFlagSet flags)
{
    std::string asked = name;
    const std::string* target = nullptr;
    // Only a single-label alias that the table knows is replaced; with "mail mx1.example.org" in
    // the alias file, lookup("MAIL") asks for mx1.example.org.
    if (HostAliases::isAlias(name) && m_aliases->lookup(name, &target)) {
        asked = *target;
        // The alias target is taken as a full name, so the search list is switched off for it.
        flags.reset(USE_SEARCH_LIST);
    }

    // Only text whose first character is a digit is tried as a literal; anything else goes
    // straight to the sources.
    if (!asked.empty() && asked[0] >= '0' && asked[0] <= '9') {
        try {
            const net::IpAddress literal(asked);
            // The literal is appended rather than replacing the list, canonical becomes the text
            // as written, and aliases are emptied.
            if (addresses)
                addresses->push_back(literal);
            if (canonical)
                *canonical = asked;
            if (aliases)
                aliases->clear();
            return true;
        } catch (const debug::InvalidArgumentException&) {
            // No literal: the sources are asked.
        }
    }

    // The sources are asked in configured order, and the first one that finds the name ends the
    // search.
    for (const char source : m_conf->lookup) {
        bool found = false;
        switch (source) {
        case 'b':
            found = lookupDns(asked, addresses, canonical, aliases, servers, flags);
            break;
        case 'f':
            found = lookupFile(asked, addresses, canonical, aliases);
            break;
        default:
            // Any source letter other than 'b' or 'f' is a failure.
            TAMRIX_FAIL("unknown lookup %c", source);
        }
        if (found)
            return true;
    }
    // Reached when every source came up empty or the list has none; the name thrown is the one
    // given, not the alias target.
    throw net::NameNotFound(name, __FILE__, __LINE__);
}

bool Resolver::Implementation::lookupDns(const std::string& name, std::vector<net::IpAddress>* addresses,
                                         std::string* canonical, std::vector<std::string>* aliases,
                                         const std::vector<net::IpAddress>* servers, ResolverFlagSet flags)
{
    // Each question writes its own names; those of the A answer win.
    std::vector<A> v4;
    // Each family gets its own canonical name and alias list, so the AAAA answer cannot overwrite
    // those of the A answer.
    std::vector<AAAA> v6;
    std::string canonical4;
    std::string canonical6;
    std::vector<std::string> aliases4;
    std::vector<std::string> aliases6;
    try {
        try {
            resolve<A>(name, &v4, canonical ? &canonical4 : nullptr, aliases ? &aliases4 : nullptr, servers,
                       flags);
        } catch (const net::NameNotFound&) {
            v4.clear();
        }
        // Asked also after a name without A records, so that a host with
        // only IPv6 addresses is found.
        try {
            resolve<AAAA>(name, &v6, canonical ? &canonical6 : nullptr, aliases ? &aliases6 : nullptr, servers,
                          flags);
        } catch (const net::NameNotFound&) {
            v6.clear();
        }
    } catch (const net::OperationTimedOut&) {
        // A timeout in either question gives false so that the next source is asked, even when the
        // A question had already succeeded.
        return false;
    } catch (const net::ResolverException&) {
        return false;
    }
    // Both questions ended in NameNotFound.
    if (v4.empty() && v6.empty())
        return false;
    if (addresses) {
        // The list is replaced, IPv4 addresses first and then IPv6.
        addresses->clear();
        appendAddresses(v4, *addresses);
        appendAddresses(v6, *addresses);
    }
    if (canonical)
        *canonical = v4.empty() ? canonical6 : canonical4;
    if (aliases)
        *aliases = v4.empty() ? aliases6 : aliases4;
    return true;
}

bool Resolver::Implementation::lookupFile(const std::string& name, std::vector<net::IpAddress>* addresses,
                                          std::string* canonical, std::vector<std::string>* aliases) const
{
    const HostEntry* entry = nullptr;
    // An entry without addresses counts as not found, so the next source can be asked.
    if (!m_hosts->lookup(name, &entry) || entry->addresses.empty())
        return false;
    if (addresses)
        *addresses = entry->addresses;
    if (canonical)
        *canonical = entry->name;
    if (aliases)
        *aliases = entry->aliases;
    return true;
}

std::string Resolver::Implementation::lookup(const net::IpAddress& address,
                                             const std::vector<net::IpAddress>* servers)
{
    const std::string question = reverseName(address);
    std::vector<Ptr> values;
    // The reverse name is asked as it is, with no candidate expansion; a false or empty answer
    // throws with the reverse name.
    if (!m_client.resolve<Ptr>(question, &values, nullptr, nullptr, servers, ResolverFlagSet()) || values.empty())
        throw net::NameNotFound(question, __FILE__, __LINE__);
    // Only the first PTR value is returned.
    return values.front().name;
}

template <class T>
void Resolver::Implementation::resolve(const std::string& name, std::vector<T>* values, std::string* canonical,
                                       std::vector<std::string>* aliases,
                                       const std::vector<net::IpAddress>* servers, ResolverFlagSet flags)
{
    std::vector<std::string> candidates;
    expand(name, candidates, flags);
    for (const std::string& candidate : candidates) {
        // The first candidate the client answers for ends the search.
        if (m_client.resolve<T>(candidate, values, canonical, aliases, servers, flags))
            return;
    }
    // Every candidate failed, or there was none.
    throw net::NameNotFound(name, __FILE__, __LINE__);
}

void Resolver::Implementation::resolve(const std::string& name, std::vector<Cname>* values,
                                       const std::vector<net::IpAddress>* servers, ResolverFlagSet flags)
{
    // CNAME records are asked for themselves, so following them is switched off, and the expansion
    // sees it too.
    flags.reset(FOLLOW_CNAMES);
    std::vector<std::string> candidates;
    expand(name, candidates, flags);
    for (const std::string& candidate : candidates) {
        // The cache is asked first; NEGATIVE moves to the next candidate without a query, and only
        // NOT_CACHED asks the servers.
        switch (m_client.find<Cname>(candidate, values)) {
        case FOUND:
            return;
        case NEGATIVE:
            continue;
        case NOT_CACHED:
            if (m_client.query<Cname>(candidate, servers, values))
                return;
            continue;
        default:
            TAMRIX_FAIL("invalid lookup result");
        }
    }
    throw net::NameNotFound(name, __FILE__, __LINE__);
}

// The socket factory is taken for the callers' sake; no question goes
// through it (the client opens its sockets through c-ares).
Resolver::Resolver(const DnsResolverConfig& config, net::SocketFactory& /*socketFactory*/,
                   net::SelectFactory& selectFactory)
    : m_impl(new Implementation(config, selectFactory))
{
}

// Uses the default settings and the process default socket and select factories.
Resolver::Resolver()
    : Resolver(DnsResolverConfig::DEFAULT, net::DefaultSocketFactory::instance(),
               net::DefaultSelectFactory::instance())
{
}

Resolver::~Resolver() = default;

void Resolver::lookup(const std::string& name, std::vector<net::IpAddress>* addresses)
{
    // Every flag is set and the configured servers are used; Implementation::lookup returns true
    // or throws, so there is nothing to return.
    m_impl->lookup(name, addresses, nullptr, nullptr, nullptr, ~ResolverFlagSet());
}

bool Resolver::lookup(const std::string& name, std::vector<net::IpAddress>* addresses, std::string* canonical,
                      std::vector<std::string>* aliases, const std::vector<net::IpAddress>* servers,
                      ResolverFlagSet flags)
{
    return m_impl->lookup(name, addresses, canonical, aliases, servers, flags);
}

std::string Resolver::lookup(const net::IpAddress& address)
{
    return m_impl->lookup(address, nullptr);
}

std::string Resolver::lookup(const net::IpAddress& address, const std::vector<net::IpAddress>* servers)
{
    return m_impl->lookup(address, servers);
}

std::string Resolver::reverseName(const net::IpAddress& address)
{
    std::string name;
    const unsigned char* const bytes = address.data();
    if (address.version() == net::IPV4) {
        for (int i = 3; i >= 0; --i)
            name += std::to_string(static_cast<unsigned int>(bytes[i])) + ".";
        return name + "in-addr.arpa";
    }
    if (address.version() == net::IPV6) {
        // Each byte is taken from the last, low nibble first, so a last byte of 0x1f gives "f.1."
        // at the start of the name.
        for (int i = 15; i >= 0; --i) {
            name += HEX_DIGITS[bytes[i] & 0x0F];
            name += '.';
            name += HEX_DIGITS[bytes[i] >> 4];
            name += '.';
        }
        return name + "ip6.arpa";
    }
    // Addresses of any other version fail.
    TAMRIX_FAIL("Reverse dns lookup supported for IPv4 and IPv6 only");
}

template <class T>
void Resolver::resolve(const std::string& name, std::vector<T>* values, std::string* canonical,
                       std::vector<std::string>* aliases, const std::vector<net::IpAddress>* servers,
                       ResolverFlagSet flags)
{
    m_impl->resolve<T>(name, values, canonical, aliases, servers, flags);
}

void Resolver::resolve(const std::string& name, std::vector<Cname>* values,
                       const std::vector<net::IpAddress>* servers, ResolverFlagSet flags)
{
    m_impl->resolve(name, values, servers, flags);
}

// The cache counters are instantiated below only for A, Mx, Cname, Ptr, Txt and Ns.
template <class T>
std::uint64_t Resolver::cacheSize() const
{
    return m_impl->m_client.cacheSize<T>();
}

template <class T>
std::uint64_t Resolver::negcacheSize() const
{
    return m_impl->m_client.negcacheSize<T>();
}

// resolve<T> is instantiated here only for A, AAAA, Mx, Txt, Ptr and Ns; Cname goes through its
// own overload.
#define TAMRIX_DNS_RESOLVE(T)                                                                                 \
    template void Resolver::resolve<T>(const std::string&, std::vector<T>*, std::string*,                     \
                                       std::vector<std::string>*, const std::vector<net::IpAddress>*,        \
                                       ResolverFlagSet);
TAMRIX_DNS_RESOLVE(A)
TAMRIX_DNS_RESOLVE(AAAA)
TAMRIX_DNS_RESOLVE(Mx)
TAMRIX_DNS_RESOLVE(Txt)
TAMRIX_DNS_RESOLVE(Ptr)
TAMRIX_DNS_RESOLVE(Ns)
#undef TAMRIX_DNS_RESOLVE

#define TAMRIX_DNS_CACHE_SIZES(T)                                                                             \
    template std::uint64_t Resolver::cacheSize<T>() const;                                                    \
    template std::uint64_t Resolver::negcacheSize<T>() const;
TAMRIX_DNS_CACHE_SIZES(A)
TAMRIX_DNS_CACHE_SIZES(Mx)
TAMRIX_DNS_CACHE_SIZES(Cname)
TAMRIX_DNS_CACHE_SIZES(Ptr)
TAMRIX_DNS_CACHE_SIZES(Txt)
TAMRIX_DNS_CACHE_SIZES(Ns)
#undef TAMRIX_DNS_CACHE_SIZES

} // namespace dns
} // namespace tamrix
