/*
 * The exception fail() throws for SV_ERROR_NOT_CONFIGURED; message, file and line go to SdkError
 * unchanged.
 */
#include "libsdkpp/NotConfiguredError.h"

namespace tamrix {
namespace sdkpp {

NotConfiguredError::NotConfiguredError(const std::string& message, const char* file, unsigned int line)
    : SdkError(message, file, line)
{
}

NotConfiguredError::~NotConfiguredError() = default;

} // namespace sdkpp
} // namespace tamrix
