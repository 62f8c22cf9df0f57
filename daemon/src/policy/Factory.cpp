#include "policy/Factory.h"

namespace tamrix {
namespace sorvane {
namespace policy {

Factory::~Factory() = default;

} // namespace policy
} // namespace sorvane
} // namespace tamrix
