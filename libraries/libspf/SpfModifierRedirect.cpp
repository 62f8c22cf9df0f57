/*
 * Both methods go through the shared processor. process counts once and runs checkHost on the
 * target. getExp then reads the processor's explanation, which is the one left by its most recent
 * FAIL.
 */
#include "libspf/SpfModifierRedirect.h"

#include "libspf/Exceptions.h"
#include "libspf/LookupCounter.h"
#include "libspf/MechanismTools.h"
#include "libspf/SpfProcessor.h"

namespace tamrix {
namespace spf {

SpfModifierRedirect::SpfModifierRedirect(LookupCounter& counter, SpfProcessor& processor,
                                         const net::EmailAddress& sender, const std::string& domain)
    : m_counter(counter), m_processor(processor), m_sender(sender), m_domain(targetDomain(domain, "redirect"))
{
}

SpfResult SpfModifierRedirect::process(const net::IpAddress& client)
{
    // Counted only when followed, so a redirect in a record where a directive matched costs
    // nothing.
    m_counter.inc();
    const SpfResult result = m_processor.checkHost(client, m_sender, m_domain);
    // The top-level checkHost returns NONE for such a target, but here it is an error.
    if (result == NONE)
        throw PermanentError(NO_SPF_RECORD, __FILE__, __LINE__);
    return result;
}

std::string SpfModifierRedirect::getExp() const
{
    // SpfRule calls this only right after process gave FAIL, so the text is the target's.
    return m_processor.getExp();
}

} // namespace spf
} // namespace tamrix
