// An ip_address, then optionally "/" and a prefix length (the address's
// full width without one), stored as the network once read. No digit or a
// value above 255 after "/" is MatchFailed "number"; a prefix longer than the
// address is the hard ParseFailed "invalid netmask".
#pragma once

#include "libio/InputShim.h"
#include "libconfig/IpAddress.h"
#include "libnet/Netmask.h"

namespace tamrix {
namespace config {
namespace input_shims {

class ip_mask : public io::input_shim {
public:
    ip_mask(net::Netmask& target, const IpVersions& versions) : m_target(target), m_versions(versions) {}
    void parse(io::InputStream& stream) const override;

private:
    net::Netmask& m_target;
    IpVersions m_versions;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
