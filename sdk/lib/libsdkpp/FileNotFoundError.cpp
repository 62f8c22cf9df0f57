/*
 * The exception fail() throws for SV_ERROR_FILE_NOT_FOUND; message, file and line go to SdkError
 * unchanged.
 */
#include "libsdkpp/FileNotFoundError.h"

namespace tamrix {
namespace sdkpp {

FileNotFoundError::FileNotFoundError(const std::string& message, const char* file, unsigned int line)
    : SdkError(message, file, line)
{
}

FileNotFoundError::~FileNotFoundError() = default;

} // namespace sdkpp
} // namespace tamrix
