/*
 * Builds a time-out as an I/O failure of the named operation, with the unknown error code and the
 * fixed timed-out text.
 */
#include "libnet/OperationTimedOut.h"

namespace tamrix {
namespace net {

OperationTimedOut::OperationTimedOut(const std::string& operation, const char* file, unsigned int line)
    : io::IoException(operation, "Operation timed out", io::IO_ERROR_UNKNOWN, file, line)
{
}

OperationTimedOut::~OperationTimedOut() = default;

} // namespace net
} // namespace tamrix
