/*
 * Defines the constructor, which hands the message and source location to SdkError, and the
 * destructor.
 */
#include "libsdkpp/AlreadyScannedError.h"

namespace tamrix {
namespace sdkpp {

AlreadyScannedError::AlreadyScannedError(const std::string& message, const char* file, unsigned int line)
    : SdkError(message, file, line)
{
}

AlreadyScannedError::~AlreadyScannedError() = default;

} // namespace sdkpp
} // namespace tamrix
