// Builds the rule of a parsed record: every directive (its domain-spec
// expanded) before any is tried, the redirect modifier with its expanded
// target, and the exp modifier, whose failures are dropped (the rule then
// explains with its default text).
//
// Given the counter, the resolver, the processor, the expander (copied),
// the sender and the current domain, which must outlive it. Failures of
// create: those of the directive factory and of the redirect (the
// expander's and the constructors' PermanentErrors); a modifier of another
// type is a programming error ("invalid modifier type").
#pragma once

#include "libbase/SharedPtr.h"
#include "libspf/MacroExpander.h"
#include "libspf/SpfDirectiveFactory.h"
#include "libspf/SyntaxTree.h"

namespace tamrix {
namespace dns {
class Resolver;
}

namespace spf {

class LookupCounter;
class SpfProcessor;
class SpfRule;

class SpfRuleFactory {
public:
    SpfRuleFactory(LookupCounter& counter, dns::Resolver& resolver, SpfProcessor& processor,
                   const MacroExpander& expander, const net::EmailAddress& sender, const net::DomainName& domain);
    SpfRuleFactory(const SpfRuleFactory&) = delete;
    SpfRuleFactory& operator=(const SpfRuleFactory&) = delete;

    base::SharedPtr<SpfRule> create(const TermList& terms) const;

private:
    MacroExpander m_expander;
    // Built over m_expander, which comes first.
    SpfDirectiveFactory m_directiveFactory;
    LookupCounter& m_counter;
    SpfProcessor& m_processor;
    dns::Resolver& m_resolver;
    const net::EmailAddress& m_sender;
};

} // namespace spf
} // namespace tamrix
