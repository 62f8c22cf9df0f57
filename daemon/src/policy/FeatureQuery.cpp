#include "policy/FeatureQuery.h"

namespace tamrix {
namespace sorvane {
namespace policy {

FeatureQuery::~FeatureQuery() = default;

} // namespace policy
} // namespace sorvane
} // namespace tamrix
