/*
 * Puts "Size limit exceeded: " before the kind of value and passes the message and position on to
 * SerializeError.
 */
#include "libserialize/SizeLimitExceeded.h"

namespace tamrix {
namespace serialize {

SizeLimitExceeded::SizeLimitExceeded(const std::string& what, const char* file, unsigned int line)
    : SerializeError("Size limit exceeded: " + what, file, line)
{
}

SizeLimitExceeded::~SizeLimitExceeded() = default;

} // namespace serialize
} // namespace tamrix
