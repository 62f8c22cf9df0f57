// Settings per mail address: entries for whole addresses (ASCII case
// ignored), for local parts, and a DomainScope for domains. A lookup meets,
// as its flags allow, the address entry, then the local-part entry, then the
// domain's exact entry and the sub-domain entries of its ancestors, nearest
// first. A domain that is not a valid name (an empty label) is looked up as
// the empty name, so it meets only entries for the empty name. A miss is no
// error: match gives an empty Maybe, get creates a default entry. Not
// locked: build it on one thread, then share it read-only.
#pragma once

#include "libbase/BitFlags.h"
#include "libbase/Maybe.h"
#include "libbase/StringTools.h"
#include "libdebug/Assert.h"
#include "libdebug/Exception.h"
#include "libnet/DomainName.h"
#include "libnet/DomainScope.h"
#include "libnet/EmailAddress.h"
#include "libnet/ScopeFlags.h"

#include <map>
#include <string>

namespace tamrix {
namespace net {

struct EmailAddressScopeCompareEmail {
    bool operator()(const EmailAddress& a, const EmailAddress& b) const
    {
        return lessNoCase(a, b);
    }
};

struct EmailAddressScopeCompareLocalpart {
    bool operator()(const std::string& a, const std::string& b) const
    {
        return base::compareNoCase(a, b) < 0;
    }
};

template <class T>
class EmailAddressScope {
public:
    using AddressMap = std::map<EmailAddress, T, EmailAddressScopeCompareEmail>;
    using LocalpartMap = std::map<std::string, T, EmailAddressScopeCompareLocalpart>;

    // Moves forward through the address, local-part and domain steps; the
    // scope must outlive the search and stay unchanged.
    class Search {
    public:
        Search(const EmailAddressScope& scope, const EmailAddress& address,
               base::BitFlags<AddressScopeFlags> flags)
            : m_scope(&scope), m_address(address), m_flags(flags), m_state(ADDRESS),
              m_domainSearch(scope.m_domains, DomainName(), base::BitFlags<DomainScopeFlags>())
        {
        }

        bool next(const T*& out)
        {
            switch (m_state) {
            case ADDRESS: {
                m_state = LOCALPART;
                if (m_flags.isSet(MATCH_ADDRESS)) {
                    const auto hit = m_scope->m_addresses.find(m_address);
                    if (hit != m_scope->m_addresses.end()) {
                        out = &hit->second;
                        return true;
                    }
                }
            }
                [[fallthrough]];
            case LOCALPART: {
                m_state = DOMAIN_START;
                if (m_flags.isSet(MATCH_LOCALPART)) {
                    const auto hit = m_scope->m_localparts.find(m_address.localpart());
                    if (hit != m_scope->m_localparts.end()) {
                        out = &hit->second;
                        return true;
                    }
                }
            }
                [[fallthrough]];
            case DOMAIN_START: {
                DomainName domain;
                try {
                    domain = DomainName(m_address.domain());
                } catch (const debug::InvalidArgumentException&) {
                    // An empty label: only entries for the empty name apply.
                }
                m_domainSearch = m_scope->m_domains.search(domain, toDomainScopeMode(m_flags));
                m_state = DOMAINS;
            }
                [[fallthrough]];
            case DOMAINS:
                return m_domainSearch.next(out);
            }
            TAMRIX_FAIL("invalid state");
        }

        bool operator==(const Search& other) const
        {
            return m_scope == other.m_scope && m_address == other.m_address &&
                   m_flags == other.m_flags &&
                   m_state == other.m_state && m_domainSearch == other.m_domainSearch;
        }
        bool operator!=(const Search& other) const { return !(*this == other); }

    private:
        enum State { ADDRESS, LOCALPART, DOMAIN_START, DOMAINS };

        const EmailAddressScope* m_scope;
        EmailAddress m_address;
        base::BitFlags<AddressScopeFlags> m_flags;
        State m_state;
        typename DomainScope<T>::Search m_domainSearch;
    };

    void set(const EmailAddress& address, const T& value) { m_addresses[address] = value; }
    T& get(const EmailAddress& address) { return m_addresses[address]; }

    void set(const DomainName& name, const T& value, base::BitFlags<DomainScopeFlags> flags)
    {
        m_domains.set(name, value, flags);
    }
    T& get(const DomainName& name, DomainScopeFlags flag) { return m_domains.get(name, flag); }

    Search search(const EmailAddress& address, base::BitFlags<AddressScopeFlags> flags) const
    {
        return Search(*this, address, flags);
    }

    base::Maybe<T> match(const EmailAddress& address, base::BitFlags<AddressScopeFlags> flags) const
    {
        Search lookup(*this, address, flags);
        const T* value = nullptr;
        if (lookup.next(value))
            return base::Maybe<T>(*value);
        return base::Maybe<T>();
    }

private:
    AddressMap m_addresses;
    DomainScope<T> m_domains;
    // Consulted by every search; nothing in the system fills it yet.
    LocalpartMap m_localparts;
};

} // namespace net
} // namespace tamrix
