// Fuzz target for the address types read from outside text. The first byte
// picks the type, the rest is the text. Whatever parses must print, and the
// print must parse back to an equal value that prints the same. Refusals
// are InvalidArgumentException or OutOfRangeException; anything else
// escaping, an assertion failure above all, is a finding.
#include "libdebug/Exception.h"
#include "libnet/DomainName.h"
#include "libnet/EmailAddress.h"
#include "libnet/IpAddress.h"
#include "libnet/Netmask.h"
#include "libnet/SocketAddress.h"
#include "libnet/Uri.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tamrix;
using namespace tamrix::net;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Whether the value's print is meant to read back as it is.
template <class T>
bool printsBack(const T&)
{
    return true;
}

// An e-mail address with a local part but no domain prints as the local
// part alone, which reads back only for the bare Postmaster.
template <>
bool printsBack(const EmailAddress& address)
{
    return !address.domain().empty() || address.isPostmaster() || address.empty();
}

// A URI without a scheme prints with "http://" when it has a host, and
// as its bare path otherwise, which may itself hold "://".
template <>
bool printsBack(const Uri& uri)
{
    return !uri.protocol().empty();
}

template <class T>
void roundTrip(const std::string& text)
{
    T value;
    try {
        value = T(text);
    } catch (const debug::InvalidArgumentException&) {
        return;
    } catch (const debug::OutOfRangeException&) {
        return;
    }
    const std::string printed = value.toString();
    if (!printsBack(value))
        return;
    const T again(printed);
    require(again == value);
    require(again.toString() == printed);
}

// An address, "/" and a prefix length or a mask, as Netmask is built from
// configuration; printed and built again the same way.
void netmask(const std::string& text)
{
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos)
        return;
    Netmask mask;
    try {
        const IpAddress address(text.substr(0, slash));
        const std::string rest = text.substr(slash + 1);
        if (rest.find_first_of(".:") != std::string::npos) {
            mask = Netmask(address, IpAddress(rest));
        } else {
            if (rest.empty() || rest.size() > 3 || rest.find_first_not_of("0123456789") != std::string::npos)
                return;
            mask = Netmask(address, static_cast<uint8_t>(std::stoi(rest)));
        }
    } catch (const debug::InvalidArgumentException&) {
        return;
    } catch (const debug::OutOfRangeException&) {
        return;
    }
    const std::string printed = mask.toString();
    const std::size_t at = printed.find('/');
    require(at != std::string::npos);
    const Netmask again(IpAddress(printed.substr(0, at)), static_cast<uint8_t>(std::stoi(printed.substr(at + 1))));
    require(again.toString() == printed);
    require(again.covers(mask.network()) && mask.covers(again.network()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 2048)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 6) {
    case 0: roundTrip<IpAddress>(text); break;
    case 1: netmask(text); break;
    case 2: roundTrip<SocketAddress>(text); break;
    case 3: roundTrip<DomainName>(text); break;
    case 4: roundTrip<EmailAddress>(text); break;
    default: roundTrip<Uri>(text); break;
    }
    return 0;
}
