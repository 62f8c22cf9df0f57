/*
 * The exception fail() throws for SV_ERROR_NOT_SUPPORTED; message, file and line go to SdkError
 * unchanged.
 */
#include "libsdkpp/NotSupportedError.h"

namespace tamrix {
namespace sdkpp {

NotSupportedError::NotSupportedError(const std::string& message, const char* file, unsigned int line)
    : SdkError(message, file, line)
{
}

NotSupportedError::~NotSupportedError() = default;

} // namespace sdkpp
} // namespace tamrix
