/*
 * Passes the message and source position unchanged to io::IoException, so format failures count as
 * input/output failures.
 */
#include "libserialize/SerializeError.h"

namespace tamrix {
namespace serialize {

SerializeError::SerializeError(const std::string& message, const char* file, unsigned int line)
    : io::IoException(message, file, line)
{
}

SerializeError::~SerializeError() = default;

} // namespace serialize
} // namespace tamrix
