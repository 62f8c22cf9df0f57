// A server given as HOST[:PORT] or [ADDRESS][:PORT] (brackets for IPv6
// literals); the port defaults to the default value's port. Takes one
// entry. Failures: "Missing parameter"; "Stray IPv6 address opening
// bracket" for a "[" that does not come first; "Missing IPv6 address
// closing bracket"; "Invalid argument: Invalid port" for a port that is not
// a decimal number from 0 to 65535; "Invalid argument: Missing address" for
// an empty host; "Invalid argument" for text after a bracketed host other
// than the port.
#pragma once

#include "libnet/HostPort.h"
#include "libutil/Option.h"

#include <string>

namespace tamrix {
namespace util {

class HostPortOption : public Option<net::HostPort> {
public:
    HostPortOption(const OptionHelp& help, const net::HostPort& defaultValue);
    // No default host.
    HostPortOption(const OptionHelp& help, unsigned short defaultPort);
    ~HostPortOption() override;

    unsigned int parse(const char* const* args, unsigned int count) override;

    // The host-port rule, shared with the socket-address option.
    static net::HostPort parseHostPort(const std::string& text, unsigned short defaultPort);
};

} // namespace util
} // namespace tamrix
