/*
 * Formats "Header <name> not found" for the base exception and keeps the name for callers.
 */
#include "libmime/HeaderNotFound.h"

namespace tamrix {
namespace mime {

HeaderNotFound::HeaderNotFound(const std::string& name, const char* file, unsigned int line)
    : debug::Exception("Header " + name + " not found", file, line), m_name(name)
{
}

HeaderNotFound::~HeaderNotFound() = default;

} // namespace mime
} // namespace tamrix
