/*
 * Adds no state of its own: the message, file and line go to debug::Exception unchanged.
 */
#include "libsdk/ProxyException.h"

namespace tamrix {
namespace sdk {

ProxyException::ProxyException(const std::string& message, const char* file, unsigned int line)
    : debug::Exception(message, file, line)
{
}

ProxyException::~ProxyException() = default;

} // namespace sdk
} // namespace tamrix
