// A numeric endpoint given as ADDRESS[:PORT] or [IPV6-ADDRESS][:PORT]: the
// host-port rule of HostPortOption (same failures), then the host must be
// an IP address literal, whose parse failure passes through ("Invalid IP
// address", ...). The port defaults to the default value's port.
#pragma once

#include "libnet/SocketAddress.h"
#include "libutil/Option.h"

namespace tamrix {
namespace util {

class SocketAddressOption : public Option<net::SocketAddress> {
public:
    SocketAddressOption(const OptionHelp& help, const net::SocketAddress& defaultValue);
    // The any-address 0.0.0.0 with this port.
    SocketAddressOption(const OptionHelp& help, unsigned short defaultPort);
    ~SocketAddressOption() override;

    unsigned int parse(const char* const* args, unsigned int count) override;
};

} // namespace util
} // namespace tamrix
