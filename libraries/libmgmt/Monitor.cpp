#include "libmgmt/Monitor.h"

namespace tamrix {
namespace mgmt {

Monitor::Monitor() = default;

Monitor::~Monitor() = default;

} // namespace mgmt
} // namespace tamrix
