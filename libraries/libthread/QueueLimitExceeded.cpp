/*
 * Forwards message, file and line to debug::Exception; JobQueue::call throws it when pending jobs
 * reach the limit.
 */
#include "libthread/QueueLimitExceeded.h"

namespace tamrix {
namespace thread {

QueueLimitExceeded::QueueLimitExceeded(const std::string& message, const char* file,
                                       unsigned int line)
    : debug::Exception(message, file, line)
{
}

QueueLimitExceeded::~QueueLimitExceeded() = default;

} // namespace thread
} // namespace tamrix
