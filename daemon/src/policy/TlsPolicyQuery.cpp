#include "policy/TlsPolicyQuery.h"

namespace tamrix {
namespace sorvane {
namespace policy {

TlsPolicyQuery::~TlsPolicyQuery() = default;

} // namespace policy
} // namespace sorvane
} // namespace tamrix
