#include "libserver/ServerTaskScheduler.h"

namespace tamrix {
namespace server {

ServerTaskScheduler::~ServerTaskScheduler() = default;

} // namespace server
} // namespace tamrix
