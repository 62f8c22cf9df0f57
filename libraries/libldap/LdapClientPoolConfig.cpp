/*
 * Defines the pool defaults: the demand average is taken over 60 seconds and starts at 10.
 */
#include "libldap/LdapClientPoolConfig.h"

namespace tamrix {
namespace ldap {

const base::Timeout LdapClientPoolConfig::DEFAULT_AVERAGE(60.0);

LdapClientPoolConfig::LdapClientPoolConfig() : average(DEFAULT_AVERAGE), initialSize(DEFAULT_INITIAL_SIZE) {}

} // namespace ldap
} // namespace tamrix
