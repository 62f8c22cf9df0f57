#include "policy/BatvPolicyQuery.h"

namespace tamrix {
namespace sorvane {
namespace policy {

BatvPolicyQuery::~BatvPolicyQuery() = default;

} // namespace policy
} // namespace sorvane
} // namespace tamrix
