// The failure of a socket operation or a wait that did not complete within
// its time-out. Given the operation's name ("poll", "wait", "accept",
// "recv", "send"); its message is that name, ": " and "Operation timed out",
// with error code 0.
#pragma once

#include "libio/IoException.h"

#include <string>

namespace tamrix {
namespace net {

class OperationTimedOut : public io::IoException {
public:
    OperationTimedOut(const std::string& operation, const char* file, unsigned int line);
    ~OperationTimedOut() override;
};

} // namespace net
} // namespace tamrix
