/*
 * Constructors that hand the throwing file and line, with or without a message, straight to
 * debug::Exception; the class adds no state of its own.
 */
#include "libbase/EventDispatcherException.h"

namespace tamrix {
namespace base {

EventDispatcherException::EventDispatcherException(const char* file, unsigned int line)
    : debug::Exception(file, line)
{
}

EventDispatcherException::EventDispatcherException(const std::string& message, const char* file,
                                                   unsigned int line)
    : debug::Exception(message, file, line)
{
}

EventDispatcherException::~EventDispatcherException() = default;

} // namespace base
} // namespace tamrix
