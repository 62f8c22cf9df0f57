/*
 * Forwards the load request unchanged to the platform implementation.
 */
#include "libldap/LdapLibrary.h"

#include "libldap/posix/LdapLibrary.h"

namespace tamrix {
namespace ldap {

void setupLdapLibrary(const io::Path& path)
{
    impl::setupLdapLibrary(path);
}

} // namespace ldap
} // namespace tamrix
