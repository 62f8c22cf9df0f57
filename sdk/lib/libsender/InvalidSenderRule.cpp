/*
 * Passes the message and the throw site's file and line on to debug::Exception unchanged.
 */
#include "libsender/InvalidSenderRule.h"

namespace tamrix {
namespace sender {

InvalidSenderRule::InvalidSenderRule(const std::string& message, const char* file, unsigned int line)
    : debug::Exception(message, file, line)
{
}

} // namespace sender
} // namespace tamrix
