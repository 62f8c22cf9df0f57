// The TLS policy query answered by the configuration's TLS policy. Given a
// client, sender and recipient; forwards them to the store and returns its
// answer. Nothing fails here.
#pragma once

#include "config/policy/Query.h"
#include "config/policy/TlsPolicyConfig.h"
#include "policy/TlsPolicyQuery.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

class TlsPolicyQuery : public sorvane::policy::TlsPolicyQuery, public Query {
public:
    explicit TlsPolicyQuery(const TlsPolicyConfig& store) : m_store(store) {}
    ~TlsPolicyQuery() override;

    sorvane::policy::TlsPolicyParameters getTlsPolicy(const net::IpAddress& client, const net::EmailAddress& sender,
                                                      const net::EmailAddress& recipient) override;

private:
    const TlsPolicyConfig& m_store;
};

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
