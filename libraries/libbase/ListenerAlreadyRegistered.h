// Thrown when a listener object is added to an EventDispatcher that already
// holds it: "event listener is already registered".
#pragma once

#include "libbase/EventDispatcherException.h"

#include <string>

namespace tamrix {
namespace base {

class ListenerAlreadyRegistered : public EventDispatcherException {
public:
    ListenerAlreadyRegistered(const char* file, unsigned int line);
    ListenerAlreadyRegistered(const std::string& message, const char* file, unsigned int line);
    ~ListenerAlreadyRegistered() override;
};

} // namespace base
} // namespace tamrix
