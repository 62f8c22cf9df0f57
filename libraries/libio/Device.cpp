#include "libio/Device.h"

namespace tamrix {
namespace io {

Device::~Device() = default;

} // namespace io
} // namespace tamrix
