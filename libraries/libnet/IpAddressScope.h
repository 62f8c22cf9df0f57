// Settings per network: a map from netmask to value in which a lookup finds
// the most specific network that covers an address (longest prefix first),
// or every covering network in that order through a Search. An address meets
// only entries of its own IP version. A miss is no error: match gives an
// empty Maybe, get creates a default entry. Not locked: build it on one
// thread, then share it read-only.
#pragma once

#include "libbase/Maybe.h"
#include "libnet/IpAddress.h"
#include "libnet/Netmask.h"

#include <cstdint>
#include <map>

namespace tamrix {
namespace net {

template <class T>
class IpAddressScope {
public:
    using NetworkMap = std::map<IpAddress, T>;
    // Keyed by prefix length; each network stored with its host bits clear.
    using PrefixMap = std::map<uint64_t, NetworkMap>;

    // Yields the values of the covering networks, longest prefix first, one
    // per prefix length. The scope must outlive the search and stay unchanged.
    class Search {
    public:
        Search(const IpAddressScope& scope, const IpAddress& address)
            : m_scope(&scope), m_address(address), m_position(scope.m_prefixes.rbegin())
        {
        }

        bool next(const T*& out)
        {
            while (m_position != m_scope->m_prefixes.rend()) {
                const uint64_t bits = m_position->first;
                const NetworkMap& networks = m_position->second;
                ++m_position;
                // Prefix lengths come from Netmask, so they fit its 8 bits.
                const auto hit =
                    networks.find(Netmask(m_address, static_cast<uint8_t>(bits)).network());
                if (hit != networks.end()) {
                    out = &hit->second;
                    return true;
                }
            }
            return false;
        }

        bool operator==(const Search& other) const
        {
            return m_scope == other.m_scope && m_address == other.m_address &&
                   m_position == other.m_position;
        }
        bool operator!=(const Search& other) const { return !(*this == other); }

    private:
        const IpAddressScope* m_scope;
        IpAddress m_address;
        typename PrefixMap::const_reverse_iterator m_position;
    };

    void set(const Netmask& netmask, const T& value) { get(netmask) = value; }

    // No network entered.
    bool empty() const { return m_prefixes.empty(); }

    // The same networks with the same values.
    bool operator==(const IpAddressScope& other) const { return m_prefixes == other.m_prefixes; }
    bool operator!=(const IpAddressScope& other) const { return !(*this == other); }

    T& get(const Netmask& netmask) { return m_prefixes[netmask.bits()][netmask.network()]; }

    base::Maybe<T> match(const IpAddress& address) const
    {
        Search search(*this, address);
        const T* value = nullptr;
        if (search.next(value))
            return base::Maybe<T>(*value);
        return base::Maybe<T>();
    }

private:
    PrefixMap m_prefixes;
};

} // namespace net
} // namespace tamrix
