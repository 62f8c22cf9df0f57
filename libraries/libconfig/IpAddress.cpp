/*
 * Reads an IPv4 or IPv6 literal of an allowed version, with or without brackets, into a
 * net::IpAddress.
 */
#include "libconfig/IpAddress.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MailInputShims.h"
#include "libdebug/Exception.h"

namespace tamrix {
namespace config {
namespace input_shims {

void ip_address::parse(io::InputStream& stream) const
{
    namespace shims = io::input_shims;
    const bool bracketed = stream.peek() == '[';
    if (bracketed)
        stream.get();
    std::string text;
    // IPv4 is tried before IPv6, and each is tried only when its version is allowed.
    const bool found = (m_versions.isSet(net::IPV4) && io::tryparse(stream, shims::ipv4_address_literal(text))) ||
                       (m_versions.isSet(net::IPV6) && io::tryparse(stream, shims::ipv6_address_literal(text)));
    // An opening bracket requires the closing bracket right after the literal.
    if (!found || (bracketed && stream.get() != ']'))
        throw io::MatchFailed("IP address", __FILE__, __LINE__);
    // net::IpAddress may reject the literal, or its version may not be allowed. Both cases become
    // MatchFailed "IP address", so callers see only one kind of failure.
    try {
        const net::IpAddress address(text);
        if (!m_versions.isSet(address.version()))
            throw io::MatchFailed("IP address", __FILE__, __LINE__);
        m_target = address;
    } catch (const debug::InvalidArgumentException&) {
        throw io::MatchFailed("IP address", __FILE__, __LINE__);
    }
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
