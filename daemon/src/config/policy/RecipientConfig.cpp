/*
 * Stores recipient addresses and domain patterns in one scope. It keeps a flag that the lookup
 * checks before it consults that scope.
 */
#include "config/policy/RecipientConfig.h"

#include "config/policy/ScopeLookup.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

void RecipientConfig::addRecipient(const net::EmailAddress& address)
{
    m_recipients.set(address, true);
    m_configured = true;
}

void RecipientConfig::addRecipient(const net::DomainName& domain)
{
    addRecipient(domain, net::MATCH_BOTH);
}

void RecipientConfig::addRecipient(const net::DomainName& domain, base::BitFlags<net::DomainScopeFlags> flags)
{
    // m_configured is set inside the loop, so a call with no flags stores nothing and leaves every
    // address valid.
    forEachPattern(m_recipients, domain, flags, [this](bool& valid) {
        valid = true;
        m_configured = true;
    });
}

bool RecipientConfig::isValidRecipient(const net::EmailAddress& address) const
{
    if (!m_configured)
        return true;
    return m_recipients.match(address, net::MATCH_ALL).isSet();
}

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
