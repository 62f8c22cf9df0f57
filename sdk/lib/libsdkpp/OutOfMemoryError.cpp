/*
 * The exception fail() throws for SV_ERROR_OUT_OF_MEMORY; message, file and line go to SdkError
 * unchanged.
 */
#include "libsdkpp/OutOfMemoryError.h"

namespace tamrix {
namespace sdkpp {

OutOfMemoryError::OutOfMemoryError(const std::string& message, const char* file, unsigned int line)
    : SdkError(message, file, line)
{
}

OutOfMemoryError::~OutOfMemoryError() = default;

} // namespace sdkpp
} // namespace tamrix
