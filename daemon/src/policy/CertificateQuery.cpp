#include "policy/CertificateQuery.h"

namespace tamrix {
namespace sorvane {
namespace policy {

CertificateQuery::~CertificateQuery() = default;

} // namespace policy
} // namespace sorvane
} // namespace tamrix
