// The velocitor module's policy factory: every create operation makes a new
// query of its kind over the module's workers. The feature query reports
// only the features of the mask it is given (all 32 by default). The module
// outlives the factory and every query it made.
#pragma once

#include "policy/Factory.h"
#include "policy/Feature.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

class ThreadPool;

class Factory : public policy::Factory {
public:
    explicit Factory(ThreadPool& pool, const policy::Features& features = ~policy::Features());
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
    ThreadPool& m_pool;
    const policy::Features m_features;
};

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
