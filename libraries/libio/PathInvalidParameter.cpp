/*
 * Passes message, file and line on to PathFailed, so a handler for PathFailed also catches these
 * argument errors.
 */
#include "libio/PathInvalidParameter.h"

namespace tamrix {
namespace io {

PathInvalidParameter::PathInvalidParameter(const std::string& message, const char* file,
                                           unsigned int line)
    : PathFailed(message, file, line)
{
}

PathInvalidParameter::~PathInvalidParameter() = default;

} // namespace io
} // namespace tamrix
