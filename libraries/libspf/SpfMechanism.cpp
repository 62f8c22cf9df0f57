#include "libspf/SpfMechanism.h"

namespace tamrix {
namespace spf {

SpfMechanism::~SpfMechanism() = default;

} // namespace spf
} // namespace tamrix
