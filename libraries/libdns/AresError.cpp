/*
 * Builds the resolver failure for a c-ares status, and the text is produced by a static function
 * so other exception classes can reuse it.
 */
#include "libdns/AresError.h"

#include <ares.h>

namespace tamrix {
namespace dns {

AresError::AresError(const std::string& name, const std::string& operation, int status,
                     const char* file, unsigned int line)
    : net::ResolverException(text(name, operation, status), file, line), m_status(status)
{
}

AresError::~AresError() = default;

std::string AresError::text(const std::string& name, const std::string& operation, int status)
{
    // ares_strerror supplies the c-ares description of the status.
    return "cannot resolve `" + name + "': " + operation + ": " + ares_strerror(status);
}

} // namespace dns
} // namespace tamrix
