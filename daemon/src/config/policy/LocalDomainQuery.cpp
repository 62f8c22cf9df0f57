#include "config/policy/LocalDomainQuery.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

LocalDomainQuery::~LocalDomainQuery() = default;

bool LocalDomainQuery::isLocalDomain(const net::DomainName& domain)
{
    return m_store.isLocalDomain(domain);
}

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
