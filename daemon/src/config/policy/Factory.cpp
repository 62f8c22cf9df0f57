/*
 * Builds the policy queries for one configuration record. Each create call makes a new shared
 * query object bound by reference to one store of the record, so the record must stay alive while
 * any query is in use. Two calls for the same query give two objects over the same store.
 */
#include "config/policy/Factory.h"

#include "config/policy/BatvPolicyQuery.h"
#include "config/policy/BlacklistQuery.h"
#include "config/policy/CertificateQuery.h"
#include "config/policy/FeatureQuery.h"
#include "config/policy/IpBlockQuery.h"
#include "config/policy/LocalDomainQuery.h"
#include "config/policy/MailActionQuery.h"
#include "config/policy/RecipientQuery.h"
#include "config/policy/TlsPolicyQuery.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

Factory::~Factory() = default;

base::SharedPtr<sorvane::policy::BatvPolicyQuery> Factory::createBatvPolicyQuery()
{
    // The query keeps a reference to m_config.batvPolicy, not a copy.
    return base::make_shared<BatvPolicyQuery>(m_config.batvPolicy);
}

base::SharedPtr<sorvane::policy::BlacklistQuery> Factory::createBlacklistQuery()
{
    return base::make_shared<BlacklistQuery>(m_config.blacklist);
}

base::SharedPtr<sorvane::policy::FeatureQuery> Factory::createFeatureQuery()
{
    return base::make_shared<FeatureQuery>(m_config.features);
}

base::SharedPtr<sorvane::policy::LocalDomainQuery> Factory::createLocalDomainQuery()
{
    return base::make_shared<LocalDomainQuery>(m_config.localDomains);
}

base::SharedPtr<sorvane::policy::MailActionQuery> Factory::createMailActionQuery()
{
    return base::make_shared<MailActionQuery>(m_config.mailActions);
}

base::SharedPtr<sorvane::policy::RecipientQuery> Factory::createRecipientQuery()
{
    return base::make_shared<RecipientQuery>(m_config.recipients);
}

base::SharedPtr<sorvane::policy::TlsPolicyQuery> Factory::createTlsPolicyQuery()
{
    return base::make_shared<TlsPolicyQuery>(m_config.tlsPolicy);
}

base::SharedPtr<sorvane::policy::CertificateQuery> Factory::createCertificateQuery()
{
    return base::make_shared<CertificateQuery>(m_config.certificates);
}

base::SharedPtr<sorvane::policy::IpBlockQuery> Factory::createIpBlockQuery()
{
    // Unlike the others, this query is built from no part of the record.
    return base::make_shared<IpBlockQuery>();
}

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
