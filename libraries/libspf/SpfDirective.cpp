/*
 * Evaluates one directive. A match of its mechanism sets the result from the qualifier and returns
 * true; a miss returns false so the caller can try the next directive.
 */
#include "libspf/SpfDirective.h"

#include "libdebug/Assert.h"
#include "libspf/SpfMechanism.h"

namespace tamrix {
namespace spf {

SpfDirective::SpfDirective(Qualifier qualifier, const base::SharedPtr<SpfMechanism>& mechanism)
    : m_qualifier(qualifier), m_mechanism(mechanism)
{
}

bool SpfDirective::authorize(const net::IpAddress& client, SpfResult& result)
{
    // The result is written only on a match, so the caller's earlier value survives a miss.
    if (!m_mechanism->match(client))
        return false;
    switch (m_qualifier) {
    case QUALIFIER_PASS:
        result = PASS;
        return true;
    case QUALIFIER_FAIL:
        result = FAIL;
        return true;
    case QUALIFIER_SOFTFAIL:
        result = SOFTFAIL;
        return true;
    case QUALIFIER_NEUTRAL:
        result = NEUTRAL;
        return true;
    }
    // Reached only for a qualifier outside the four cases.
    TAMRIX_FAIL("invalid qualifier");
}

} // namespace spf
} // namespace tamrix
