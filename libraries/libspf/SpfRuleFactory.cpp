/*
 * Turns a parsed term list into a runnable SpfRule that shares this factory's expander copy.
 * Directives go to the directive factory in record order. The redirect and exp values are
 * macro-expanded here, once per create. Only a failing exp is swallowed.
 */
#include "libspf/SpfRuleFactory.h"

#include "libdebug/Assert.h"
#include "libdebug/Exception.h"
#include "libspf/SpfRule.h"

namespace tamrix {
namespace spf {

SpfRuleFactory::SpfRuleFactory(LookupCounter& counter, dns::Resolver& resolver, SpfProcessor& processor,
                               const MacroExpander& expander, const net::EmailAddress& sender,
                               const net::DomainName& domain)
    : m_expander(expander),
      m_directiveFactory(counter, resolver, processor, m_expander, sender, domain),
      m_counter(counter),
      m_processor(processor),
      m_resolver(resolver),
      m_sender(sender)
{
}

base::SharedPtr<SpfRule> SpfRuleFactory::create(const TermList& terms) const
{
    const base::SharedPtr<SpfRule> rule = base::make_shared<SpfRule>(m_expander);
    for (const Term& term : terms) {
        if (term.type == TERM_DIRECTIVE) {
            rule->addDirective(m_directiveFactory.create(term.directive));
            continue;
        }
        switch (term.modifier.type) {
        case MODIFIER_REDIRECT:
            // Expansion or construction failures of the redirect propagate out of create, so a bad
            // redirect target rejects the whole rule.
            rule->setRedirect(base::make_unique<SpfModifierRedirect>(m_counter, m_processor, m_sender,
                                                                     m_expander.expand(term.modifier.value, false)));
            break;
        case MODIFIER_EXP:
            // Any debug::Exception from expanding the value or building the modifier leaves the
            // rule without an exp, and it keeps its default explanation.
            try {
                rule->setExp(
                    base::make_unique<SpfModifierExp>(m_resolver, m_expander.expand(term.modifier.value, false)));
            } catch (const debug::Exception&) {
                // Without its exp modifier the rule explains with the
                // default text.
            }
            break;
        default:
            TAMRIX_FAIL("invalid modifier type");
        }
    }
    return rule;
}

} // namespace spf
} // namespace tamrix
