/*
 * Builds the fixed "bad response" resolver failure for a given source position.
 */
#include "libdns/BadResponse.h"

namespace tamrix {
namespace dns {

BadResponse::BadResponse(const char* file, unsigned int line)
    : net::ResolverException("bad response", file, line)
{
}

BadResponse::~BadResponse() = default;

} // namespace dns
} // namespace tamrix
