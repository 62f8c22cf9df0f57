// A parse failure with its place in the configuration: the cause's message
// followed by ", in '<file>' line <n>" or, for the line of an include that
// led to the failure, ", included from '<file>' line <n>". Nested includes
// wrap one another, so the message lists the innermost file first. The
// message is built once, at construction; the source file and line are the
// cause's.
#pragma once

#include "libio/IoException.h"
#include "libio/Path.h"

namespace tamrix {
namespace config {
namespace input_shims {

class ConfigFileException : public io::ParseFailed {
public:
    ConfigFileException(const io::ParseFailed& cause, const io::Path& path, unsigned int line,
                        bool included);
    ~ConfigFileException() override;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
