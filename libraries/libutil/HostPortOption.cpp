/*
 * Reads a host and port from one entry: parse takes the entry, splits it with parseHostPort and
 * stores the result, falling back to the default value's port. parseHostPort is static so that
 * other options can reuse the rule. It works only on locals and throws before assign, so a failure
 * leaves the option unchanged.
 */
#include "libutil/HostPortOption.h"

#include "libbase/Convert.h"
#include "libdebug/Exception.h"

namespace tamrix {
namespace util {

HostPortOption::HostPortOption(const OptionHelp& help, const net::HostPort& defaultValue)
    : Option<net::HostPort>(help, defaultValue)
{
}

// The default's host is empty, which parseHostPort never returns, so only this default's port has
// any effect.
HostPortOption::HostPortOption(const OptionHelp& help, unsigned short defaultPort)
    : Option<net::HostPort>(help, net::HostPort(std::string(), defaultPort))
{
}

HostPortOption::~HostPortOption() = default;

unsigned int HostPortOption::parse(const char* const* args, unsigned int count)
{
    assign(parseHostPort(parameter(args, count), defaultValue().port()));
    return 1;
}

net::HostPort HostPortOption::parseHostPort(const std::string& text, unsigned short defaultPort)
{
    std::string rest = text;
    std::string host;
    bool bracketed = false;
    const std::string::size_type open = rest.find('[');
    if (open != std::string::npos) {
        if (open != 0)
            throw debug::Exception("Stray IPv6 address opening bracket", __FILE__, __LINE__);
        // rfind takes the last "]": "[::1]:80" gives host "::1" and leaves ":80" in rest.
        const std::string::size_type close = rest.rfind(']');
        if (close == std::string::npos)
            throw debug::Exception("Missing IPv6 address closing bracket", __FILE__, __LINE__);
        host = rest.substr(1, close - 1);
        rest.erase(0, close + 1);
        bracketed = true;
    }

    unsigned short port = defaultPort;
    // Without brackets the first colon splits host from port, so "db:5432" gives "db" and 5432; an
    // IPv6 literal therefore needs brackets.
    const std::string::size_type colon = rest.find(':');
    if (colon != std::string::npos) {
        try {
            port = base::strtoi<unsigned short>(rest.substr(colon + 1), 10);
        } catch (const debug::Exception&) {
            throw debug::Exception("Invalid argument: Invalid port", __FILE__, __LINE__);
        }
        rest.erase(colon);
    }

    // Text left after "]" that is not the port, as in "[::1]x", is refused.
    if (bracketed) {
        if (!rest.empty())
            throw debug::Exception("Invalid argument", __FILE__, __LINE__);
    } else {
        host = rest;
    }
    // "[]" names no host either.
    if (host.empty())
        throw debug::Exception("Invalid argument: Missing address", __FILE__, __LINE__);
    return net::HostPort(host, port);
}

} // namespace util
} // namespace tamrix
