/*
 * Turns the result of a nested checkHost on the shared processor into a yes or no. The nested
 * evaluation counts its own terms on the same counter after this one.
 */
#include "libspf/SpfMechanismInclude.h"

#include "libdebug/Assert.h"
#include "libspf/Exceptions.h"
#include "libspf/LookupCounter.h"
#include "libspf/MechanismTools.h"
#include "libspf/SpfProcessor.h"

namespace tamrix {
namespace spf {

SpfMechanismInclude::SpfMechanismInclude(LookupCounter& counter, SpfProcessor& processor,
                                         const net::EmailAddress& sender, const std::string& domain)
    : m_counter(counter), m_processor(processor), m_sender(sender), m_domain(targetDomain(domain, "include"))
{
}

bool SpfMechanismInclude::match(const net::IpAddress& client)
{
    // Counted before the nested record is fetched.
    m_counter.inc();
    switch (m_processor.checkHost(client, m_sender, m_domain)) {
    case PASS:
        return true;
    case NEUTRAL:
    case FAIL:
    case SOFTFAIL:
        return false;
    case NONE:
        // A target without a record ends the whole evaluation instead of being skipped as no
        // match.
        throw PermanentError(NO_SPF_RECORD, __FILE__, __LINE__);
    }
    // Reached only for a value outside the five of SpfResult.
    TAMRIX_FAIL("invalid spf result");
}

} // namespace spf
} // namespace tamrix
