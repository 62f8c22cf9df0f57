// Finds the validated domain name of a client address (the value of the
// SPF macro letter "p"): the PTR names of the address whose forward lookup
// gives the address back, at most the first ten of them in the resolver's
// order; among those the first equal to or below the preferred name (the
// client's HELO name), else the first one; "unknown" when there is none or
// any lookup fails. Computed once, on the first validate(), and kept.
//
// Given the resolver (which must outlive it), the preferred name and the
// client address. Failures: the constructor throws the
// debug::InvalidArgumentException of net::DomainName for a preferred name
// with an empty label, and validate() the same for a validated name with
// one. Not locked: one validator serves one evaluation on one thread.
#pragma once

#include "libnet/DomainName.h"
#include "libnet/IpAddress.h"

#include <string>

namespace tamrix {
namespace dns {
class Resolver;
}

namespace spf {

class DomainValidator {
public:
    // The value when no name validates.
    static const char* const UNKNOWN;

    DomainValidator(dns::Resolver& resolver, const std::string& name, const net::IpAddress& ip);

    std::string validate();

private:
    dns::Resolver& m_resolver;
    net::DomainName m_preferredDomain;
    net::IpAddress m_ip;
    std::string m_validatedName;
};

} // namespace spf
} // namespace tamrix
