/*
 * Turns a parsed directive into an SpfDirective whose mechanism is bound to the evaluation's
 * shared lookup counter, resolver, processor and expander. Macros in the argument are expanded
 * here, when the directive is created, not when the mechanism is tested.
 */
#include "libspf/SpfDirectiveFactory.h"

#include "libdebug/Assert.h"
#include "libnet/DomainName.h"
#include "libspf/MacroExpander.h"
#include "libspf/SpfDirective.h"
#include "libspf/SpfMechanismA.h"
#include "libspf/SpfMechanismAll.h"
#include "libspf/SpfMechanismExists.h"
#include "libspf/SpfMechanismInclude.h"
#include "libspf/SpfMechanismIp.h"
#include "libspf/SpfMechanismMx.h"
#include "libspf/SpfMechanismPtr.h"

namespace tamrix {
namespace spf {

SpfDirectiveFactory::SpfDirectiveFactory(LookupCounter& counter, dns::Resolver& resolver, SpfProcessor& processor,
                                         const MacroExpander& expander, const net::EmailAddress& sender,
                                         const net::DomainName& domain)
    : m_counter(counter),
      m_resolver(resolver),
      m_processor(processor),
      m_expander(expander),
      m_sender(sender),
      m_domain(domain)
{
}

base::SharedPtr<SpfDirective> SpfDirectiveFactory::create(const Directive& directive) const
{
    // For a, mx and ptr an empty argument means the current domain, used unexpanded. For include
    // and exists the argument is always expanded in domain mode, even when empty.
    const auto target = [&](bool defaultsToDomain) {
        if (defaultsToDomain && directive.argument.empty())
            return m_domain.toString();
        // Expansion can throw PermanentError, so a bad argument fails creation before any
        // mechanism exists.
        return m_expander.expand(directive.argument, false);
    };

    base::SharedPtr<SpfMechanism> mechanism;
    switch (directive.mechanism) {
    case MECHANISM_ALL:
        // all needs no counter, resolver or domain.
        mechanism = base::make_shared<SpfMechanismAll>();
        break;
    case MECHANISM_INCLUDE:
        // include gets the shared counter and processor, so a nested record's lookups count toward
        // the same limit.
        mechanism = base::make_shared<SpfMechanismInclude>(m_counter, m_processor, m_sender, target(false));
        break;
    case MECHANISM_A:
        mechanism = base::make_shared<SpfMechanismA>(m_counter, m_resolver, target(true), directive.prefix,
                                                     directive.prefix6);
        break;
    case MECHANISM_MX:
        mechanism = base::make_shared<SpfMechanismMx>(m_counter, m_resolver, target(true), directive.prefix,
                                                      directive.prefix6);
        break;
    case MECHANISM_PTR:
        mechanism = base::make_shared<SpfMechanismPtr>(m_counter, m_resolver, target(true));
        break;
    case MECHANISM_IP4:
    case MECHANISM_IP6:
        // ip4 and ip6 share one mechanism class, which takes the argument unexpanded and only the
        // first prefix length.
        mechanism = base::make_shared<SpfMechanismIp>(directive.argument, directive.prefix);
        break;
    case MECHANISM_EXISTS:
        mechanism = base::make_shared<SpfMechanismExists>(m_counter, m_resolver, target(false));
        break;
    default:
        // Any other mechanism type is a programming error.
        TAMRIX_FAIL("no valid spf mechanism");
    }
    // The directive shares ownership of the mechanism through the shared pointer.
    return base::make_shared<SpfDirective>(directive.qualifier, mechanism);
}

} // namespace spf
} // namespace tamrix
