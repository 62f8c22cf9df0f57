/*
 * Defines AlreadySetError's constructor, which passes message, file and line to SdkError, and its
 * destructor.
 */
#include "libsdkpp/AlreadySetError.h"

namespace tamrix {
namespace sdkpp {

AlreadySetError::AlreadySetError(const std::string& message, const char* file, unsigned int line)
    : SdkError(message, file, line)
{
}

AlreadySetError::~AlreadySetError() = default;

} // namespace sdkpp
} // namespace tamrix
