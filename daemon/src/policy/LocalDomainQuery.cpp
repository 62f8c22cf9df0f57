#include "policy/LocalDomainQuery.h"

namespace tamrix {
namespace sorvane {
namespace policy {

LocalDomainQuery::~LocalDomainQuery() = default;

} // namespace policy
} // namespace sorvane
} // namespace tamrix
