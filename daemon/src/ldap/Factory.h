// The LDAP module's policy factory: it answers the recipient question only.
// createRecipientQuery() makes a new query over the module's workers and
// its search settings on every call; the other kinds are the assertion
// failure "not implemented". The module outlives the factory's queries.
#pragma once

#include "ldap/SearchConfig.h"
#include "policy/Factory.h"

namespace tamrix {
namespace sorvane {
namespace ldap {

class ThreadPool;

class Factory : public policy::Factory {
public:
    Factory(const SearchConfig& config, ThreadPool& pool);
    ~Factory() override;

    // policy::Factory
    base::SharedPtr<policy::BatvPolicyQuery> createBatvPolicyQuery() override;
    base::SharedPtr<policy::BlacklistQuery> createBlacklistQuery() override;
    base::SharedPtr<policy::FeatureQuery> createFeatureQuery() override;
    base::SharedPtr<policy::LocalDomainQuery> createLocalDomainQuery() override;
    base::SharedPtr<policy::MailActionQuery> createMailActionQuery() override;
    base::SharedPtr<policy::RecipientQuery> createRecipientQuery() override;
    base::SharedPtr<policy::TlsPolicyQuery> createTlsPolicyQuery() override;
    base::SharedPtr<policy::CertificateQuery> createCertificateQuery() override;
    base::SharedPtr<policy::IpBlockQuery> createIpBlockQuery() override;

private:
    const SearchConfig m_config;
    ThreadPool& m_pool;
};

} // namespace ldap
} // namespace sorvane
} // namespace tamrix
