/*
 * Defines the two SPF error types, which pass the message and source position straight to
 * debug::Exception, and the shared text of the error for a missing record.
 */
#include "libspf/Exceptions.h"

namespace tamrix {
namespace spf {

const char* const NO_SPF_RECORD = "no SPF record found or the domain is malformed";

PermanentError::PermanentError(const std::string& message, const char* file, unsigned int line)
    : debug::Exception(message, file, line)
{
}

PermanentError::~PermanentError() = default;

TemporaryError::TemporaryError(const std::string& message, const char* file, unsigned int line)
    : debug::Exception(message, file, line)
{
}

TemporaryError::~TemporaryError() = default;

} // namespace spf
} // namespace tamrix
