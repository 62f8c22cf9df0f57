// The failure a waiter of a thread::Future receives when the worker reported
// an error: the message is the worker's error text.
#pragma once

#include "libdebug/Exception.h"

#include <string>

namespace tamrix {
namespace thread {

class FutureFailed : public debug::Exception {
public:
    FutureFailed(const std::string& message, const char* file, unsigned int line);
    ~FutureFailed() override;
};

} // namespace thread
} // namespace tamrix
