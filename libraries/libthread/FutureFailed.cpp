/*
 * Forwards message, file and line unchanged to debug::Exception; a future's wait() passes the
 * setter's error text.
 */
#include "libthread/FutureFailed.h"

namespace tamrix {
namespace thread {

FutureFailed::FutureFailed(const std::string& message, const char* file, unsigned int line)
    : debug::Exception(message, file, line)
{
}

FutureFailed::~FutureFailed() = default;

} // namespace thread
} // namespace tamrix
