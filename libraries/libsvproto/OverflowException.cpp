/*
 * Builds a size-limit failure as an io::SizeExceeded that keeps the throw site's file and line and
 * replaces its message with a fixed text.
 */
#include "libsvproto/OverflowException.h"

namespace tamrix {
namespace svproto {

OverflowException::OverflowException(const char* file, unsigned int line) : io::SizeExceeded(file, line)
{
    setMessage("Size limit exceeded");
}

OverflowException::~OverflowException() = default;

} // namespace svproto
} // namespace tamrix
