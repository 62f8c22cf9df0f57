#include "arbiter/Job.h"

namespace tamrix {
namespace sorvane {
namespace arbiter {

Job::~Job() = default;

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
