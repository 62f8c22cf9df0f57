// Malformed input met by a decoder, and failures reported by the cipher
// library. Carries only the message, the source file and the line.
#pragma once

#include "libdebug/Exception.h"

#include <string>

namespace tamrix {
namespace codec {

class InvalidCodecInput : public debug::Exception {
public:
    InvalidCodecInput(const std::string& message, const char* file, unsigned int line);
    ~InvalidCodecInput() override;
};

} // namespace codec
} // namespace tamrix
