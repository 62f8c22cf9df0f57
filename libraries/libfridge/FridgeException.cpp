/*
 * Passes the message and source position on to debug::Exception unchanged; the fridge adds nothing
 * of its own.
 */
#include "libfridge/FridgeException.h"

namespace tamrix {
namespace fridge {

FridgeException::FridgeException(const std::string& message, const char* file, unsigned int line)
    : debug::Exception(message, file, line)
{
}

FridgeException::~FridgeException() = default;

} // namespace fridge
} // namespace tamrix
