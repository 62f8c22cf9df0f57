/*
 * Passes a fixed default message or a given one, with the throwing file and line, to
 * debug::Exception; the subclasses replace the message later.
 */
#include "libvelocitor/ProtocolError.h"

namespace tamrix {
namespace velocitor {

ProtocolError::ProtocolError(const char* file, unsigned int line)
    : debug::Exception("Velocitor protocol error.", file, line)
{
}

ProtocolError::ProtocolError(const std::string& message, const char* file, unsigned int line)
    : debug::Exception(message, file, line)
{
}

ProtocolError::~ProtocolError() = default;

} // namespace velocitor
} // namespace tamrix
