// The modifier "exp": fetches the explanation a record publishes, the one
// TXT record of the target domain with its strings joined. Not counted.
//
// Given the resolver (which must outlive it) and the target domain text;
// the constructor throws PermanentError "invalid domain <text> in 'exp'
// term". process gives the empty text for an empty target, no record,
// several records or any failure of the lookup; it never throws.
#pragma once

#include "libnet/DomainName.h"

#include <string>

namespace tamrix {
namespace dns {
class Resolver;
}

namespace spf {

class SpfModifierExp {
public:
    SpfModifierExp(dns::Resolver& resolver, const std::string& domain);

    std::string process();

private:
    dns::Resolver& m_resolver;
    net::DomainName m_domain;
};

} // namespace spf
} // namespace tamrix
