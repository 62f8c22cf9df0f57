/*
 * Reads a network as an address with an optional prefix length. parse splits at the first slash
 * and converts the prefix first. It then parses the address and builds a Netmask from the address
 * alone or from both.
 */
#include "libutil/NetmaskOption.h"

#include "libbase/Convert.h"
#include "libdebug/Exception.h"
#include "libnet/IpAddress.h"

namespace tamrix {
namespace util {

NetmaskOption::NetmaskOption(const OptionHelp& help) : Option<net::Netmask>(help, net::Netmask()) {}

NetmaskOption::NetmaskOption(const OptionHelp& help, const net::Netmask& defaultValue)
    : Option<net::Netmask>(help, defaultValue)
{
}

NetmaskOption::~NetmaskOption() = default;

unsigned int NetmaskOption::parse(const char* const* args, unsigned int count)
{
    std::string address = parameter(args, count);
    bool hasPrefix = false;
    unsigned char prefix = 0;
    const std::string::size_type slash = address.find('/');
    if (slash != std::string::npos) {
        try {
            // Converting to unsigned char limits the prefix to 0 to 255; it is not checked against
            // the address's width here.
            prefix = base::strtoi<unsigned char>(address.substr(slash + 1), 10);
        } catch (const debug::Exception&) {
            throw debug::Exception("Invalid argument", __FILE__, __LINE__);
        }
        address.erase(slash);
        hasPrefix = true;
    }
    // For "/8" the address part is empty, and it is refused before any address parsing.
    if (address.empty())
        throw debug::Exception("Invalid argument", __FILE__, __LINE__);
    net::IpAddress ip;
    try {
        ip = net::IpAddress(address);
    } catch (const debug::Exception&) {
        // Address parse failures become "Invalid argument", whereas SocketAddressOption lets them
        // pass through.
        throw debug::Exception("Invalid argument", __FILE__, __LINE__);
    }
    // Without a prefix the network is the single address, IPv6 included.
    assign(hasPrefix ? net::Netmask(ip, prefix) : net::Netmask(ip));
    return 1;
}

} // namespace util
} // namespace tamrix
