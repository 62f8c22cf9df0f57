/*
 * Implements the policy factory: each call builds a fresh query of its kind and returns it as a
 * shared pointer. Every query made here goes through the same worker pool, which is held by
 * reference.
 */
#include "velocitor/Factory.h"

#include "velocitor/BatvPolicyQuery.h"
#include "velocitor/BlacklistQuery.h"
#include "velocitor/CertificateQuery.h"
#include "velocitor/FeatureQuery.h"
#include "velocitor/IpBlockQuery.h"
#include "velocitor/LocalDomainQuery.h"
#include "velocitor/MailActionQuery.h"
#include "velocitor/RecipientQuery.h"
#include "velocitor/TlsPolicyQuery.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

// Keeps only a reference to the pool, which must outlive the factory and its queries, and a copy
// of the feature mask, so a later change to the caller's mask has no effect here.
Factory::Factory(ThreadPool& pool, const policy::Features& features) : m_pool(pool), m_features(features) {}

Factory::~Factory() = default;

base::SharedPtr<policy::BatvPolicyQuery> Factory::createBatvPolicyQuery()
{
    return base::make_shared<BatvPolicyQuery>(m_pool);
}

base::SharedPtr<policy::BlacklistQuery> Factory::createBlacklistQuery()
{
    return base::make_shared<BlacklistQuery>(m_pool);
}

base::SharedPtr<policy::FeatureQuery> Factory::createFeatureQuery()
{
    // The feature query is the only kind that gets the mask; every other kind takes the pool
    // alone.
    return base::make_shared<FeatureQuery>(m_pool, m_features);
}

base::SharedPtr<policy::LocalDomainQuery> Factory::createLocalDomainQuery()
{
    return base::make_shared<LocalDomainQuery>(m_pool);
}

base::SharedPtr<policy::MailActionQuery> Factory::createMailActionQuery()
{
    return base::make_shared<MailActionQuery>(m_pool);
}

base::SharedPtr<policy::RecipientQuery> Factory::createRecipientQuery()
{
    return base::make_shared<RecipientQuery>(m_pool);
}

base::SharedPtr<policy::TlsPolicyQuery> Factory::createTlsPolicyQuery()
{
    return base::make_shared<TlsPolicyQuery>(m_pool);
}

base::SharedPtr<policy::CertificateQuery> Factory::createCertificateQuery()
{
    return base::make_shared<CertificateQuery>(m_pool);
}

base::SharedPtr<policy::IpBlockQuery> Factory::createIpBlockQuery()
{
    return base::make_shared<IpBlockQuery>(m_pool);
}

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
