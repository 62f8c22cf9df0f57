// An ip_address, then optionally ":" and a decimal 16-bit port (0 when none;
// an IPv6 address with a port is written in brackets), stored once read.
// Failures: those of ip_address; a bad or too large port MatchFailed "port
// number".
#pragma once

#include "libio/InputShim.h"
#include "libconfig/IpAddress.h"
#include "libnet/SocketAddress.h"

namespace tamrix {
namespace config {
namespace input_shims {

class ip_port : public io::input_shim {
public:
    ip_port(net::SocketAddress& target, const IpVersions& versions)
        : m_target(target), m_versions(versions) {}
    void parse(io::InputStream& stream) const override;

    // ":" and a 16-bit port, when a colon stands here; shared with host_port.
    static void readPort(io::InputStream& stream, unsigned short& port);

private:
    net::SocketAddress& m_target;
    IpVersions m_versions;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
