/*
 * Passes the message and throw site of a tree-builder limit to debug::Exception unchanged.
 */
#include "libhtml/LimitExceeded.h"

namespace tamrix {
namespace html {

LimitExceeded::LimitExceeded(const std::string& message, const char* file, unsigned int line)
    : debug::Exception(message, file, line)
{
}

LimitExceeded::~LimitExceeded() = default;

} // namespace html
} // namespace tamrix
