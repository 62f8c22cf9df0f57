/*
 * Reads an address and an optional colon and port into a SocketAddress, which is written only once
 * both parts have been read. readPort is static, so other readers can use the same port step.
 */
#include "libconfig/IpPort.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

namespace tamrix {
namespace config {
namespace input_shims {

void ip_port::readPort(io::InputStream& stream, unsigned short& port)
{
    // Port 0 stands for no port given; the colon is taken only when it is there.
    port = 0;
    if (stream.peek() != ':')
        return;
    stream.get();
    try {
        // A colon with no digits after it, and a value the unsigned short integer reader refuses,
        // are both reported as a bad port number.
        stream >> io::input_shims::integer<unsigned short>(port, 10);
    } catch (const io::ParseFailed&) {
        throw io::MatchFailed("port number", __FILE__, __LINE__);
    }
}

void ip_port::parse(io::InputStream& stream) const
{
    net::IpAddress address;
    unsigned short port = 0;
    stream >> ip_address(address, m_versions);
    readPort(stream, port);
    m_target = net::SocketAddress(address, port);
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
