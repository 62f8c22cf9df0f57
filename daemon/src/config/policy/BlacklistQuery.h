// The blacklist query answered by the configuration's blacklists. Given a
// client, sender and recipient; forwards them to the store and returns its
// answer and reason. Nothing fails here.
#pragma once

#include "config/policy/BlacklistConfig.h"
#include "config/policy/Query.h"
#include "policy/BlacklistQuery.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

class BlacklistQuery : public sorvane::policy::BlacklistQuery, public Query {
public:
    explicit BlacklistQuery(const BlacklistConfig& store) : m_store(store) {}
    ~BlacklistQuery() override;

    bool isBlacklisted(const net::IpAddress& client, const net::EmailAddress& sender,
                       const net::EmailAddress& recipient, sorvane::policy::BlacklistReason& reason) override;

private:
    const BlacklistConfig& m_store;
};

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
