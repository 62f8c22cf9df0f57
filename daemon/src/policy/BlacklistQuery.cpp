#include "policy/BlacklistQuery.h"

namespace tamrix {
namespace sorvane {
namespace policy {

BlacklistQuery::~BlacklistQuery() = default;

} // namespace policy
} // namespace sorvane
} // namespace tamrix
