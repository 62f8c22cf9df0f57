// The BATV policy query answered by the configuration's BATV policy. Given
// a client, sender and recipient; forwards them to the store and returns
// its answer. The store's failure (a recipient domain with an empty label)
// reaches the caller unchanged.
#pragma once

#include "config/policy/BatvPolicyConfig.h"
#include "config/policy/Query.h"
#include "policy/BatvPolicyQuery.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

class BatvPolicyQuery : public sorvane::policy::BatvPolicyQuery, public Query {
public:
    explicit BatvPolicyQuery(const BatvPolicyConfig& store) : m_store(store) {}
    ~BatvPolicyQuery() override;

    sorvane::policy::BatvPolicy getBatvPolicy(const net::IpAddress& client, const net::EmailAddress& sender,
                                              const net::EmailAddress& recipient) override;

private:
    const BatvPolicyConfig& m_store;
};

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
