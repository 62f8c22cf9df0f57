/*
 * Builds the text of the protocol error raised when an answer carries a different packet id from
 * the request's: first the peer's address, then both ids.
 */
#include "libvelocitor/UnexpectedId.h"

#include "libbase/Convert.h"
#include "libnet/SocketAddress.h"

namespace tamrix {
namespace velocitor {

UnexpectedId::UnexpectedId(std::uint32_t expected, std::uint32_t seen, const net::SocketAddress& peer,
                           const char* file, unsigned int line)
    : ProtocolError(file, line)
{
    // Each id is written in base 16 with no minimum width, so 255 becomes "ff" and 16 becomes
    // "10".
    setMessage("Unexpected id from " + peer.toString(), "expected 0x" + base::itostr<unsigned int>(expected, 16, 0) +
                                                            ", seen 0x" + base::itostr<unsigned int>(seen, 16, 0) +
                                                            ".");
}

UnexpectedId::~UnexpectedId() = default;

} // namespace velocitor
} // namespace tamrix
