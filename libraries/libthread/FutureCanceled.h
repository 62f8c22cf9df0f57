// The failure a waiter of a thread::Future or a user of a thread::JobQueue
// receives once the queue (or the future) has been cancelled: "Future
// canceled". A FutureFailed, so handlers of failed futures see it too.
#pragma once

#include "libthread/FutureFailed.h"

#include <string>

namespace tamrix {
namespace thread {

class FutureCanceled : public FutureFailed {
public:
    FutureCanceled(const std::string& message, const char* file, unsigned int line);
    ~FutureCanceled() override;
};

} // namespace thread
} // namespace tamrix
