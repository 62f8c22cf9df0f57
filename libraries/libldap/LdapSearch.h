// The request of one directory search: base DN, filter text (empty: no
// filter), the attribute descriptions to return (empty: all user
// attributes), whether only attribute names come back, the scope
// (SearchScope), the most entries to return (0: no limit) and the time
// limit in seconds (exactly 0.0: no limit). A plain copyable record with
// its defaults; nothing fails here. A size limit above 2147483647 is
// refused only when the search is started.
#pragma once

#include "libbase/Timeout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace ldap {

enum SearchScope : std::int32_t {
    // The base entry alone.
    SCOPE_BASE = 0,
    // The entries directly below the base.
    SCOPE_ONELEVEL = 1,
    // The base and everything below it.
    SCOPE_SUBTREE = 2,
    // Everything below the base, without the base.
    SCOPE_CHILDREN = 3
};

// The client library's scope (its BASE 0, ONELEVEL 1, SUBTREE 2,
// CHILDREN 3); a value outside the table searches the base alone.
int toLibraryScope(SearchScope scope);

struct LdapSearch {
    static constexpr double DEFAULT_TIMEOUT = 0.0;
    static constexpr SearchScope DEFAULT_SCOPE = SCOPE_SUBTREE;
    static constexpr std::uint32_t DEFAULT_SIZE_LIMIT = 0;

    LdapSearch();

    std::string base;
    std::string filter;
    std::vector<std::string> attributes;
    bool attributesOnly;
    SearchScope scope;
    std::uint32_t sizeLimit;
    base::Timeout timeout;
};

} // namespace ldap
} // namespace tamrix
