/*
 * Constructs the server's error answer by passing the record and source position straight to
 * FatalResponse.
 */
#include "libserialize/ErrorResponse.h"

namespace tamrix {
namespace serialize {

ErrorResponse::ErrorResponse(const ErrorInfo& info, const char* file, unsigned int line)
    : FatalResponse(info, file, line)
{
}

ErrorResponse::~ErrorResponse() = default;

} // namespace serialize
} // namespace tamrix
