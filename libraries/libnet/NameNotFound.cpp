/*
 * Builds the resolver failure for one name, keeping the name and naming it in the message.
 */
#include "libnet/NameNotFound.h"

namespace tamrix {
namespace net {

NameNotFound::NameNotFound(const std::string& name, const char* file, unsigned int line)
    : ResolverException("name " + name + " not found", file, line), m_name(name)
{
}

NameNotFound::~NameNotFound() = default;

} // namespace net
} // namespace tamrix
