/*
 * Hands out the LDAP module's policy queries. createRecipientQuery() builds a fresh RecipientQuery
 * on every call, sharing the module's worker pool by reference and the search settings this
 * factory copied when it was built. Every query it makes therefore searches with the same base and
 * filter.
 */
#include "ldap/Factory.h"

#include "ldap/RecipientQuery.h"
#include "libdebug/Assert.h"

namespace tamrix {
namespace sorvane {
namespace ldap {

// The settings are copied, so later changes to the caller's SearchConfig reach no query. The
// worker pool is held by reference and must outlive the factory and its queries.
Factory::Factory(const SearchConfig& config, ThreadPool& pool) : m_config(config), m_pool(pool) {}

Factory::~Factory() = default;

base::SharedPtr<policy::BatvPolicyQuery> Factory::createBatvPolicyQuery()
{
    TAMRIX_FAIL("not implemented");
}

base::SharedPtr<policy::BlacklistQuery> Factory::createBlacklistQuery()
{
    TAMRIX_FAIL("not implemented");
}

base::SharedPtr<policy::FeatureQuery> Factory::createFeatureQuery()
{
    TAMRIX_FAIL("not implemented");
}

base::SharedPtr<policy::LocalDomainQuery> Factory::createLocalDomainQuery()
{
    TAMRIX_FAIL("not implemented");
}

base::SharedPtr<policy::MailActionQuery> Factory::createMailActionQuery()
{
    TAMRIX_FAIL("not implemented");
}

base::SharedPtr<policy::RecipientQuery> Factory::createRecipientQuery()
{
    return base::make_shared<RecipientQuery>(m_pool, m_config);
}

base::SharedPtr<policy::TlsPolicyQuery> Factory::createTlsPolicyQuery()
{
    TAMRIX_FAIL("not implemented");
}

base::SharedPtr<policy::CertificateQuery> Factory::createCertificateQuery()
{
    TAMRIX_FAIL("not implemented");
}

base::SharedPtr<policy::IpBlockQuery> Factory::createIpBlockQuery()
{
    TAMRIX_FAIL("not implemented");
}

} // namespace ldap
} // namespace sorvane
} // namespace tamrix
