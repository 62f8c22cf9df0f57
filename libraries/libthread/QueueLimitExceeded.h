// The refusal of a thread::JobQueue to take one more job: its limit of
// pending jobs is reached and no worker is waiting.
#pragma once

#include "libdebug/Exception.h"

#include <string>

namespace tamrix {
namespace thread {

class QueueLimitExceeded : public debug::Exception {
public:
    QueueLimitExceeded(const std::string& message, const char* file, unsigned int line);
    ~QueueLimitExceeded() override;
};

} // namespace thread
} // namespace tamrix
