/*
 * Maps scopes to the client library's numbers and sets the search defaults: subtree scope, no size
 * limit, no time limit, full attribute values.
 */
#include "libldap/LdapSearch.h"

namespace tamrix {
namespace ldap {

int toLibraryScope(SearchScope scope)
{
    switch (scope) {
    case SCOPE_BASE:
        return 0;
    case SCOPE_ONELEVEL:
        return 1;
    case SCOPE_SUBTREE:
        return 2;
    case SCOPE_CHILDREN:
        return 3;
    }
    // Reached only by a value outside the enum, which then searches the base alone.
    return 0;
}

LdapSearch::LdapSearch()
    : attributesOnly(false), scope(DEFAULT_SCOPE), sizeLimit(DEFAULT_SIZE_LIMIT), timeout(DEFAULT_TIMEOUT)
{
}

} // namespace ldap
} // namespace tamrix
