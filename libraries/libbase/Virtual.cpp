#include "libbase/Virtual.h"

namespace tamrix {
namespace base {

Virtual::~Virtual() = default;

} // namespace base
} // namespace tamrix
