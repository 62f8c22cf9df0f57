// A domain pattern: "*." and a domain for its sub-domains only, "*" and a
// domain for the domain and its sub-domains, a plain domain for itself. The
// name is cleared and the flags set to {MATCH_EXACT} first. Failures: those
// of domain; a name that net::DomainName refuses passes its exception.
#pragma once

#include "libio/InputShim.h"
#include "libbase/BitFlags.h"
#include "libnet/DomainName.h"
#include "libnet/ScopeFlags.h"

namespace tamrix {
namespace config {
namespace input_shims {

class domain_wildcard : public io::input_shim {
public:
    domain_wildcard(net::DomainName& name, base::BitFlags<net::DomainScopeFlags>& flags)
        : m_name(name), m_flags(flags) {}
    void parse(io::InputStream& stream) const override;

private:
    net::DomainName& m_name;
    base::BitFlags<net::DomainScopeFlags>& m_flags;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
