// Builds the executable directive of a parsed one for the record of the
// current domain: the target of a, mx and ptr is the expanded argument, or
// the current domain when none is written; include and exists always
// expand theirs; ip4 and ip6 take the address and lengths as written.
//
// Given the counter, the resolver, the processor, the expander, the sender
// and the current domain, which must outlive it. Failures of create: the
// expander's PermanentErrors and those of the mechanisms' constructors
// (invalid domain, invalid CIDR, invalid IP address); a mechanism outside
// the eight is a programming error ("no valid spf mechanism").
#pragma once

#include "libbase/SharedPtr.h"
#include "libspf/SyntaxTree.h"

namespace tamrix {
namespace dns {
class Resolver;
}
namespace net {
class DomainName;
class EmailAddress;
} // namespace net

namespace spf {

class LookupCounter;
class MacroExpander;
class SpfDirective;
class SpfProcessor;

class SpfDirectiveFactory {
public:
    SpfDirectiveFactory(LookupCounter& counter, dns::Resolver& resolver, SpfProcessor& processor,
                        const MacroExpander& expander, const net::EmailAddress& sender,
                        const net::DomainName& domain);

    base::SharedPtr<SpfDirective> create(const Directive& directive) const;

private:
    LookupCounter& m_counter;
    dns::Resolver& m_resolver;
    SpfProcessor& m_processor;
    const MacroExpander& m_expander;
    const net::EmailAddress& m_sender;
    const net::DomainName& m_domain;
};

} // namespace spf
} // namespace tamrix
