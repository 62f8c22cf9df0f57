/*
 * The exception fail() throws for SV_ERROR_OPEN_FAILED; message, file and line go to SdkError
 * unchanged.
 */
#include "libsdkpp/OpenFailedError.h"

namespace tamrix {
namespace sdkpp {

OpenFailedError::OpenFailedError(const std::string& message, const char* file, unsigned int line)
    : SdkError(message, file, line)
{
}

OpenFailedError::~OpenFailedError() = default;

} // namespace sdkpp
} // namespace tamrix
