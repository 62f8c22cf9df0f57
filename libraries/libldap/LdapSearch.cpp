#include "libldap/LdapSearch.h"

namespace tamrix {
namespace ldap {

LdapSearch::LdapSearch()
    : attributesOnly(false), scope(DEFAULT_SCOPE), sizeLimit(DEFAULT_SIZE_LIMIT), timeout(DEFAULT_TIMEOUT)
{
}

} // namespace ldap
} // namespace tamrix
