#include "libbase/Task.h"

namespace tamrix {
namespace base {

Task::~Task() = default;

} // namespace base
} // namespace tamrix
