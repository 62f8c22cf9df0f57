/*
 * Passes the message, source file and line unchanged to debug::Exception; the destructor is
 * defaulted.
 */
#include "libcodec/InvalidCodecInput.h"

namespace tamrix {
namespace codec {

InvalidCodecInput::InvalidCodecInput(const std::string& message, const char* file, unsigned int line)
    : debug::Exception(message, file, line)
{
}

InvalidCodecInput::~InvalidCodecInput() = default;

} // namespace codec
} // namespace tamrix
