// The failure of a wait, recv or send on a CancelableSocket whose direction
// another thread has cancelled: "io operation cancelled". Not an I/O error:
// nothing was read or written by the call.
#pragma once

#include "libdebug/Exception.h"

namespace tamrix {
namespace net {

class OperationCancelled : public debug::Exception {
public:
    OperationCancelled(const char* file, unsigned int line);
    ~OperationCancelled() override;
};

} // namespace net
} // namespace tamrix
