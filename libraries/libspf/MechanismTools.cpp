/*
 * Turns term text into the values mechanisms test: a domain, a prefix length, an address and a
 * network match. Parse failures of the domain and prefix length become PermanentErrors that name
 * the term.
 */
#include "libspf/MechanismTools.h"

#include "libbase/Convert.h"
#include "libdebug/Exception.h"
#include "libnet/Netmask.h"
#include "libspf/Exceptions.h"

namespace tamrix {
namespace spf {

net::DomainName targetDomain(const std::string& text, const char* term)
{
    try {
        return net::DomainName(text);
    } catch (const debug::InvalidArgumentException&) {
        throw PermanentError("invalid domain " + text + " in '" + term + "' term", __FILE__, __LINE__);
    }
}

std::uint8_t prefixLength(const std::string& text, const char* term, std::uint8_t none)
{
    if (text.empty())
        return none;
    try {
        // Parsed in base 10 into 8 bits, so non-numeric text or a value such as "256" throws and
        // becomes the CIDR error. The range allowed for each address family is not checked here.
        return base::strtoi<std::uint8_t>(text, 10);
    } catch (const debug::Exception&) {
        throw PermanentError(std::string("invalid CIDR in '") + term + "' term", __FILE__, __LINE__);
    }
}

net::IpAddress ipAddress(const std::string& text)
{
    const std::size_t colon = text.rfind(':');
    // Text with no colon, or with no dot after the last colon, is read unchanged.
    if (colon == std::string::npos || text.find('.', colon) == std::string::npos)
        return net::IpAddress(text);
    const net::IpAddress tail(text.substr(colon + 1));
    if (tail.version() != net::IPV4)
        throw debug::InvalidArgumentException("Invalid IP6 address", __FILE__, __LINE__);
    const unsigned char* bytes = tail.data();
    const unsigned int high = static_cast<unsigned int>(bytes[0]) << 8 | bytes[1];
    const unsigned int low = static_cast<unsigned int>(bytes[2]) << 8 | bytes[3];
    return net::IpAddress(text.substr(0, colon + 1) + base::itostr(high, 16, 0) + ":" + base::itostr(low, 16, 0));
}

bool covers(const std::vector<net::IpAddress>& addresses, const net::IpAddress& client, std::uint8_t bits)
{
    for (const net::IpAddress& address : addresses) {
        // Each address is widened to its network of the given bits. The first network that covers
        // the client ends the search, and an empty list gives false.
        if (net::Netmask(address, bits).covers(client))
            return true;
    }
    return false;
}

} // namespace spf
} // namespace tamrix
