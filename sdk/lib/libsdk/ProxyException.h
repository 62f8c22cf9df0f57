// A client of the local connection proxy broke the session's rules (a
// second connect request); the proxy ends that connection.
#pragma once

#include "libdebug/Exception.h"

#include <string>

namespace tamrix {
namespace sdk {

class ProxyException : public debug::Exception {
public:
    ProxyException(const std::string& message, const char* file, unsigned int line);
    ~ProxyException() override;
};

} // namespace sdk
} // namespace tamrix
