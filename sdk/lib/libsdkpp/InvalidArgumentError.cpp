/*
 * The exception fail() throws for SV_ERROR_INVALID_ARGUMENT; message, file and line go to SdkError
 * unchanged.
 */
#include "libsdkpp/InvalidArgumentError.h"

namespace tamrix {
namespace sdkpp {

InvalidArgumentError::InvalidArgumentError(const std::string& message, const char* file, unsigned int line)
    : SdkError(message, file, line)
{
}

InvalidArgumentError::~InvalidArgumentError() = default;

} // namespace sdkpp
} // namespace tamrix
