// An IPv4 or IPv6 address, bare or in square brackets, of an allowed
// version (IPv4 tried first), stored once read. Anything else, and a text
// that net::IpAddress refuses, is MatchFailed "IP address". BOTH_IP_VERSIONS
// allows either.
#pragma once

#include "libio/InputShim.h"
#include "libbase/BitFlags.h"
#include "libnet/IpAddress.h"

namespace tamrix {
namespace config {
namespace input_shims {

typedef base::BitFlags<net::IpVersion> IpVersions;

inline const IpVersions BOTH_IP_VERSIONS = IpVersions(net::IPV4) | IpVersions(net::IPV6);

class ip_address : public io::input_shim {
public:
    ip_address(net::IpAddress& target, const IpVersions& versions)
        : m_target(target), m_versions(versions) {}
    void parse(io::InputStream& stream) const override;

private:
    net::IpAddress& m_target;
    IpVersions m_versions;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
