/*
 * The exception fail() throws for SV_ERROR_INVALID_CONFIGURATION; message, file and line go to
 * SdkError unchanged.
 */
#include "libsdkpp/InvalidConfigurationError.h"

namespace tamrix {
namespace sdkpp {

InvalidConfigurationError::InvalidConfigurationError(const std::string& message, const char* file, unsigned int line)
    : SdkError(message, file, line)
{
}

InvalidConfigurationError::~InvalidConfigurationError() = default;

} // namespace sdkpp
} // namespace tamrix
