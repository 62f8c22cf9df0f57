/*
 * Builds the out-of-sync message from the peer's address and the expected and seen sequence
 * numbers.
 */
#include "libvelocitor/OutOfSync.h"

#include "libnet/SocketAddress.h"

#include <string>

namespace tamrix {
namespace velocitor {

OutOfSync::OutOfSync(std::uint32_t expected, std::uint32_t seen, const net::SocketAddress& peer, const char* file,
                     unsigned int line)
    : ProtocolError(file, line)
{
    // Headline and detail, joined by the base class as "headline: detail".
    setMessage("Communication to " + peer.toString() + " out-of-sync",
               "expected sequence " + std::to_string(expected) + ", seen " + std::to_string(seen) + ".");
}

OutOfSync::~OutOfSync() = default;

} // namespace velocitor
} // namespace tamrix
