// The policy-query factory of the configuration file: every query it makes
// answers from one store of the policy record it was given. Given the record,
// which must outlive the factory and every query made from it; produces a
// new shared query object per call. Nothing fails here; the queries pass the
// stores' failures on unchanged.
#pragma once

#include "config/policy/Config.h"
#include "policy/Factory.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

class Factory : public sorvane::policy::Factory {
public:
    explicit Factory(const Config& config) : m_config(config) {}
    ~Factory() override;

    base::SharedPtr<sorvane::policy::BatvPolicyQuery> createBatvPolicyQuery() override;
    base::SharedPtr<sorvane::policy::BlacklistQuery> createBlacklistQuery() override;
    base::SharedPtr<sorvane::policy::FeatureQuery> createFeatureQuery() override;
    base::SharedPtr<sorvane::policy::LocalDomainQuery> createLocalDomainQuery() override;
    base::SharedPtr<sorvane::policy::MailActionQuery> createMailActionQuery() override;
    base::SharedPtr<sorvane::policy::RecipientQuery> createRecipientQuery() override;
    base::SharedPtr<sorvane::policy::TlsPolicyQuery> createTlsPolicyQuery() override;
    base::SharedPtr<sorvane::policy::CertificateQuery> createCertificateQuery() override;
    base::SharedPtr<sorvane::policy::IpBlockQuery> createIpBlockQuery() override;

private:
    const Config& m_config;
};

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
