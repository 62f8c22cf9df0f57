/*
 * Constructors of the duplicate-listener failure; both forward the file and line of the throw to
 * EventDispatcherException.
 */
#include "libbase/ListenerAlreadyRegistered.h"

namespace tamrix {
namespace base {

// Without a message, the fixed text "event listener is already registered" is used.
ListenerAlreadyRegistered::ListenerAlreadyRegistered(const char* file, unsigned int line)
    : EventDispatcherException("event listener is already registered", file, line)
{
}

ListenerAlreadyRegistered::ListenerAlreadyRegistered(const std::string& message, const char* file,
                                                     unsigned int line)
    : EventDispatcherException(message, file, line)
{
}

ListenerAlreadyRegistered::~ListenerAlreadyRegistered() = default;

} // namespace base
} // namespace tamrix
