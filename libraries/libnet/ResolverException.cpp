#include "libnet/ResolverException.h"

namespace tamrix {
namespace net {

ResolverException::ResolverException(const std::string& message, const char* file, unsigned int line)
    : debug::Exception(message, file, line)
{
}

ResolverException::~ResolverException() = default;

} // namespace net
} // namespace tamrix
