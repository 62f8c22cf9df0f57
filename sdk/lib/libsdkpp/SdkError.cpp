/*
 * Forwards the message, file and line unchanged to debug::Exception; the destructor is defined out
 * of line.
 */
#include "libsdkpp/SdkError.h"

namespace tamrix {
namespace sdkpp {

SdkError::SdkError(const std::string& message, const char* file, unsigned int line)
    : debug::Exception(message, file, line)
{
}

SdkError::~SdkError() = default;

} // namespace sdkpp
} // namespace tamrix
