#include "libio/OutputShim.h"

namespace tamrix {
namespace io {

output_shim::~output_shim() = default;

} // namespace io
} // namespace tamrix
