/*
 * Adapts the configuration's BATV policy store to the policy-query interface: each call hands
 * client, sender and recipient to the referenced store and returns its answer unchanged.
 */
#include "config/policy/BatvPolicyQuery.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

BatvPolicyQuery::~BatvPolicyQuery() = default;

sorvane::policy::BatvPolicy BatvPolicyQuery::getBatvPolicy(const net::IpAddress& client,
                                                           const net::EmailAddress& sender,
                                                           const net::EmailAddress& recipient)
{
    return m_store.getBatvPolicy(client, sender, recipient);
}

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
