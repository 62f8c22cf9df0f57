#include "libbase/Destructor.h"

namespace tamrix {
namespace base {

Destructor::~Destructor() = default;

} // namespace base
} // namespace tamrix
