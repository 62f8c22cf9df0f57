// Root of the failures of base::EventDispatcher.
#pragma once

#include "libdebug/Exception.h"

#include <string>

namespace tamrix {
namespace base {

class EventDispatcherException : public debug::Exception {
public:
    EventDispatcherException(const char* file, unsigned int line);
    EventDispatcherException(const std::string& message, const char* file, unsigned int line);
    ~EventDispatcherException() override;
};

} // namespace base
} // namespace tamrix
