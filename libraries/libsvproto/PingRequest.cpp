/*
 * Registers only the common request part with REQUEST_PING, so a ping carries no members of its
 * own.
 */
#include "libsvproto/PingRequest.h"

namespace tamrix {
namespace svproto {

PingRequest::PingRequest() = default;

PingRequest::~PingRequest() = default;

void PingRequest::enregisterAll()
{
    Request::enregisterAll(REQUEST_PING);
}

} // namespace svproto
} // namespace tamrix
