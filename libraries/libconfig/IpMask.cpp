/*
 * Reads an address of the allowed versions and an optional "/" prefix length, checks that length
 * against the address width, and stores the resulting network. The target changes only when
 * everything has been read.
 */
#include "libconfig/IpMask.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

namespace tamrix {
namespace config {
namespace input_shims {

void ip_mask::parse(io::InputStream& stream) const
{
    net::IpAddress address;
    stream >> ip_address(address, m_versions);
    // Width in bits from the address size: 4 bytes give 32 and 16 bytes give 128. Without "/", the
    // prefix is this full width.
    const unsigned int width = static_cast<unsigned int>(address.size() * 8);
    unsigned int bits = width;
    if (stream.peek() == '/') {
        stream.get();
        try {
            stream >> io::input_shims::integer<unsigned int>(bits, 10);
        } catch (const io::ParseFailed&) {
            throw io::MatchFailed("number", __FILE__, __LINE__);
        }
        // Above 255 the value no longer fits the uint8_t below, so it counts as no number at all.
        // By contrast, 33 on IPv4 passes here and fails below as an invalid netmask.
        if (bits > 255)
            throw io::MatchFailed("number", __FILE__, __LINE__);
        if (bits > width)
            throw io::ParseFailed("invalid netmask", __FILE__, __LINE__);
    }
    m_target = net::Netmask(address, static_cast<std::uint8_t>(bits));
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
