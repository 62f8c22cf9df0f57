// The local-domain query answered by the configuration's local domains.
// Given a domain; forwards it to the store and returns its answer. Nothing
// fails here.
#pragma once

#include "config/policy/LocalDomainConfig.h"
#include "config/policy/Query.h"
#include "policy/LocalDomainQuery.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

class LocalDomainQuery : public sorvane::policy::LocalDomainQuery, public Query {
public:
    explicit LocalDomainQuery(const LocalDomainConfig& store) : m_store(store) {}
    ~LocalDomainQuery() override;

    bool isLocalDomain(const net::DomainName& domain) override;

private:
    const LocalDomainConfig& m_store;
};

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
