// Settings per domain: exact entries for a domain itself and sub-domain
// entries for everything below a domain. A lookup meets the name's exact
// entry first, then the sub-domain entries of its parent, grandparent and so
// on up to the empty name, which as a sub-domain entry covers every non-empty
// name. A miss is no error: match gives an empty Maybe, get creates a default
// entry; a get with a flag other than the two members is an assertion
// failure ("invalid domain name pattern"). Not locked: build it on one
// thread, then share it read-only.
#pragma once

#include "libbase/BitFlags.h"
#include "libbase/Maybe.h"
#include "libdebug/Assert.h"
#include "libnet/DomainName.h"
#include "libnet/ScopeFlags.h"

#include <map>

namespace tamrix {
namespace net {

template <class T>
class DomainScope {
public:
    using Map = std::map<DomainName, T>;

    // Yields the exact entry of the name (with MATCH_EXACT), then the
    // sub-domain entries of its ancestors, nearest first (with
    // MATCH_SUBDOMAINS). The name itself never meets a sub-domain entry. The
    // scope must outlive the search and stay unchanged.
    class Search {
    public:
        Search(const DomainScope& scope, const DomainName& name,
               base::BitFlags<DomainScopeFlags> flags)
            : m_scope(&scope), m_name(name), m_flags(flags), m_started(false)
        {
        }

        bool next(const T*& out)
        {
            if (!m_started) {
                m_started = true;
                if (m_flags.isSet(MATCH_EXACT) && find(m_scope->m_exact, out))
                    return true;
            }
            if (!m_flags.isSet(MATCH_SUBDOMAINS))
                return false;
            while (!m_name.empty()) {
                m_name.up();
                if (find(m_scope->m_subdomains, out))
                    return true;
            }
            return false;
        }

        bool operator==(const Search& other) const
        {
            return m_scope == other.m_scope && m_name == other.m_name &&
                   m_flags == other.m_flags && m_started == other.m_started;
        }
        bool operator!=(const Search& other) const { return !(*this == other); }

    private:
        bool find(const Map& entries, const T*& out) const
        {
            const auto hit = entries.find(m_name);
            if (hit == entries.end())
                return false;
            out = &hit->second;
            return true;
        }

        const DomainScope* m_scope;
        DomainName m_name;
        base::BitFlags<DomainScopeFlags> m_flags;
        bool m_started;
    };

    void set(const DomainName& name, const T& value, base::BitFlags<DomainScopeFlags> flags)
    {
        if (flags.isSet(MATCH_EXACT))
            m_exact[name] = value;
        if (flags.isSet(MATCH_SUBDOMAINS))
            m_subdomains[name] = value;
    }

    T& get(const DomainName& name, DomainScopeFlags flag)
    {
        if (flag == MATCH_EXACT)
            return m_exact[name];
        if (flag == MATCH_SUBDOMAINS)
            return m_subdomains[name];
        TAMRIX_FAIL("invalid domain name pattern");
    }

    Search search(const DomainName& name, base::BitFlags<DomainScopeFlags> flags) const
    {
        return Search(*this, name, flags);
    }

    base::Maybe<T> match(const DomainName& name, base::BitFlags<DomainScopeFlags> flags) const
    {
        Search lookup(*this, name, flags);
        const T* value = nullptr;
        if (lookup.next(value))
            return base::Maybe<T>(*value);
        return base::Maybe<T>();
    }

private:
    Map m_exact;
    Map m_subdomains;
};

} // namespace net
} // namespace tamrix
