/*
 * Defines the configuration-backed TLS policy query's destructor and its lookup, which passes the
 * client, sender and recipient unchanged to the referenced store and returns that store's answer.
 */
#include "config/policy/TlsPolicyQuery.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

TlsPolicyQuery::~TlsPolicyQuery() = default;

sorvane::policy::TlsPolicyParameters TlsPolicyQuery::getTlsPolicy(const net::IpAddress& client,
                                                                    const net::EmailAddress& sender,
                                                                    const net::EmailAddress& recipient)
{
    return m_store.getTlsPolicy(client, sender, recipient);
}

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
