/*
 * Registers only the common response part with RESPONSE_PING, so this response has no members of
 * its own.
 */
#include "libsvproto/PingResponse.h"

namespace tamrix {
namespace svproto {

PingResponse::PingResponse() = default;

PingResponse::~PingResponse() = default;

void PingResponse::enregisterAll()
{
    Response::enregisterAll(RESPONSE_PING);
}

} // namespace svproto
} // namespace tamrix
