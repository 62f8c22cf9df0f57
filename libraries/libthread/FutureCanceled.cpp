/*
 * Forwards message, file and line unchanged to FutureFailed, so a handler of FutureFailed also
 * catches cancellations.
 */
#include "libthread/FutureCanceled.h"

namespace tamrix {
namespace thread {

FutureCanceled::FutureCanceled(const std::string& message, const char* file, unsigned int line)
    : FutureFailed(message, file, line)
{
}

FutureCanceled::~FutureCanceled() = default;

} // namespace thread
} // namespace tamrix
