#include "policy/Query.h"

namespace tamrix {
namespace sorvane {
namespace policy {

Query::~Query() = default;

} // namespace policy
} // namespace sorvane
} // namespace tamrix
