#include "config/policy/CertificateQuery.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

CertificateQuery::~CertificateQuery() = default;

base::SharedPtr<ssl::CertificateStore> CertificateQuery::getCertificates(const std::string& name)
{
    return m_store.getCertificates(name);
}

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
