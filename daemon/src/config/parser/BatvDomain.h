// A BATV domain line: a domain pattern (see domain_wildcard: "*." for the
// sub-domains only, "*" for the domain and its sub-domains) and, as an
// option, white space and a BATV policy word; without one the policy is
// enforced. The targets are cleared first (the flags emptied, the policy
// enforced). Committed: the failures of the domain grammar are hard.
#pragma once

#include "libbase/BitFlags.h"
#include "libio/InputShim.h"
#include "libnet/DomainName.h"
#include "libnet/ScopeFlags.h"
#include "policy/BatvPolicy.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

class batv_domain : public io::input_shim {
public:
    batv_domain(net::DomainName& domain, base::BitFlags<net::DomainScopeFlags, 32>& flags,
                sorvane::policy::BatvPolicy& policy)
        : m_domain(domain), m_flags(flags), m_policy(policy) {}
    void parse(io::InputStream& stream) const override;

private:
    net::DomainName& m_domain;
    base::BitFlags<net::DomainScopeFlags, 32>& m_flags;
    sorvane::policy::BatvPolicy& m_policy;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
