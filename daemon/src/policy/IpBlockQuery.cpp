#include "policy/IpBlockQuery.h"

namespace tamrix {
namespace sorvane {
namespace policy {

IpBlockQuery::~IpBlockQuery() = default;

} // namespace policy
} // namespace sorvane
} // namespace tamrix
