/*
 * The exception fail() throws for SV_ERROR_GENERIC; it adds only its type to SdkError.
 */
#include "libsdkpp/GenericError.h"

namespace tamrix {
namespace sdkpp {

GenericError::GenericError(const std::string& message, const char* file, unsigned int line)
    : SdkError(message, file, line)
{
}

GenericError::~GenericError() = default;

} // namespace sdkpp
} // namespace tamrix
