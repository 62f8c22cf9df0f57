// Helpers the mechanisms and modifiers share: the target domain of a term
// (PermanentError "invalid domain <text> in '<term>' term" for a text with
// an empty label), the prefix length of a term (PermanentError "invalid
// CIDR in '<term>' term" for a text that is no number from 0 to 255; the
// default for an empty text) and the test of a client against addresses
// under a prefix length; and the address of an ip4 or ip6 term.
#pragma once

#include "libnet/DomainName.h"
#include "libnet/IpAddress.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace spf {

net::DomainName targetDomain(const std::string& text, const char* term);

std::uint8_t prefixLength(const std::string& text, const char* term, std::uint8_t none);

// An address written as RFC 4291 allows: dotted IPv4, or IPv6 groups that
// may end in an IPv4 part ("::ffff:192.0.2.1"), which the record grammar
// accepts and net::IpAddress does not read. Throws
// debug::InvalidArgumentException for any other text.
net::IpAddress ipAddress(const std::string& text);

// Whether the network of some address with the prefix length covers the
// client.
bool covers(const std::vector<net::IpAddress>& addresses, const net::IpAddress& client, std::uint8_t bits);

} // namespace spf
} // namespace tamrix
