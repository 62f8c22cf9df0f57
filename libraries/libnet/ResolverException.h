// The base of every failure of a name resolution, whichever resolver
// raised it; callers that only care whether a name could be resolved catch
// this class. Given a message, a source file and a line.
#pragma once

#include "libdebug/Exception.h"

#include <string>

namespace tamrix {
namespace net {

class ResolverException : public debug::Exception {
public:
    ResolverException(const std::string& message, const char* file, unsigned int line);
    ~ResolverException() override;
};

} // namespace net
} // namespace tamrix
