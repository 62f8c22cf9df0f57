/*
 * Reads one address, then looks past optional blanks for a "-", and reads a second address only
 * when a dash stands there; otherwise the stream goes back to just after the first address. Both
 * targets are written only after every read has succeeded.
 */
#include "libconfig/IpAddressRange.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libconfig/IpAddress.h"
#include "libconfig/Whitespace.h"

namespace tamrix {
namespace config {
namespace input_shims {

void ip_address_range::parse(io::InputStream& stream) const
{
    net::IpAddress first;
    stream >> ip_address(first, BOTH_IP_VERSIONS);
    // With a single address, low and high are the same address.
    net::IpAddress second = first;
    const std::int64_t end = stream.tell();
    stream >> io::input_shims::optional(ws);
    if (stream.peek() == '-') {
        stream.get();
        stream >> io::input_shims::optional(ws) >> ip_address(second, BOTH_IP_VERSIONS);
    } else {
        // Rewinding leaves the blanks after a lone address unread, for whatever reads next.
        stream.rewind(end);
    }
    if (second < first)
        std::swap(first, second);
    m_low = first;
    m_high = second;
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
