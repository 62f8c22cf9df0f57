/*
 * Builds the cancellation failure with its fixed message and the raising source position.
 */
#include "libnet/OperationCancelled.h"

namespace tamrix {
namespace net {

OperationCancelled::OperationCancelled(const char* file, unsigned int line)
    : debug::Exception("io operation cancelled", file, line)
{
}

OperationCancelled::~OperationCancelled() = default;

} // namespace net
} // namespace tamrix
