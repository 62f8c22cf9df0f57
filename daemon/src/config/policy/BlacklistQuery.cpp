/*
 * Adapts the configuration's blacklists to the blacklist-query interface, forwarding each lookup
 * and its reason out-parameter to the referenced store unchanged.
 */
#include "config/policy/BlacklistQuery.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

BlacklistQuery::~BlacklistQuery() = default;

bool BlacklistQuery::isBlacklisted(const net::IpAddress& client, const net::EmailAddress& sender,
                                   const net::EmailAddress& recipient, sorvane::policy::BlacklistReason& reason)
{
    return m_store.isBlacklisted(client, sender, recipient, reason);
}

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
