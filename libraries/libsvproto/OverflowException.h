// The failure of a value that is larger than its limit while a message is
// read (a string, a list count, a record body), or of a duration too large
// to be written. Always carries the text "Size limit exceeded"; a parse
// failure, so readers treat it like any other malformed input.
#pragma once

#include "libio/IoException.h"

namespace tamrix {
namespace svproto {

class OverflowException : public io::SizeExceeded {
public:
    OverflowException(const char* file, unsigned int line);
    ~OverflowException() override;
};

} // namespace svproto
} // namespace tamrix
