/*
 * Decides per recipient whether a bounce must carry a valid BATV tag. While the configuration is
 * read it stores domain patterns with their policy, excluded recipient addresses and excluded
 * client networks. getBatvPolicy then combines the domain lookups, the tag test on the recipient
 * text and the two exclusion lists, in a fixed order, into BATV_ENFORCED or BATV_OPTIONAL.
 */
#include "config/policy/BatvPolicyConfig.h"

#include "config/policy/ScopeLookup.h"
#include "libbase/StringTools.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

using sorvane::policy::BATV_ENFORCED;
using sorvane::policy::BATV_OPTIONAL;

namespace {

// "prvs=" + tag + "=" + local part: the text is longer than the prefix, a
// ten-character tag and the separator.
const std::string::size_type TAG_SEPARATOR_INDEX = 15;
const char* const TAG_PREFIX = "prvs=";

bool isTagged(const net::EmailAddress& recipient)
{
    const std::string text = recipient.toString();
    if (text.size() <= TAG_SEPARATOR_INDEX + 1 || text[TAG_SEPARATOR_INDEX] != '=')
        return false;
    return base::startsWithNoCase(text, TAG_PREFIX);
}

} // namespace

void BatvPolicyConfig::addDomain(const net::DomainName& domain, BatvPolicy policy)
{
    addDomain(domain, policy, net::MATCH_BOTH);
}

void BatvPolicyConfig::addDomain(const net::DomainName& domain, BatvPolicy policy,
                                 base::BitFlags<net::DomainScopeFlags> flags)
{
    forEachPattern(m_domains, domain, flags, [&](BatvPolicy& held) {
        held = policy;
        // Set only inside the callback, so the flag stays false if no pattern was visited.
        m_hasDomains = true;
    });
}

void BatvPolicyConfig::excludeRecipient(const net::EmailAddress& recipient)
{
    m_excludedRecipients.insert(recipient);
}

void BatvPolicyConfig::excludeClient(const net::Netmask& network)
{
    m_excludedClients.set(network, true);
}

bool BatvPolicyConfig::isBatvEnabled(const net::EmailAddress& recipient) const
{
    if (!m_hasDomains)
        return true;
    // Any matching pattern enables BATV, whichever policy it holds.
    return m_domains.match(net::DomainName(recipient.domain()), net::MATCH_BOTH).isSet();
}

bool BatvPolicyConfig::isBatvOptional(const net::EmailAddress& recipient) const
{
    const base::Maybe<BatvPolicy> policy = m_domains.match(net::DomainName(recipient.domain()), net::MATCH_BOTH);
    return policy.isSet() && policy.value() == BATV_OPTIONAL;
}

bool BatvPolicyConfig::isExcludedRecipient(const net::EmailAddress& recipient) const
{
    return m_excludedRecipients.count(recipient) != 0;
}

bool BatvPolicyConfig::isExcludedClient(const net::IpAddress& client) const
{
    // A client outside every excluded network has no entry and counts as not excluded.
    const base::Maybe<bool> excluded = m_excludedClients.match(client);
    return excluded.isSet() && excluded.value();
}

BatvPolicyConfig::BatvPolicy BatvPolicyConfig::getBatvPolicy(const net::IpAddress& client,
                                                             const net::EmailAddress&,
                                                             const net::EmailAddress& recipient) const
{
    if (!isBatvEnabled(recipient))
        return BATV_OPTIONAL;
    // Checked before the optional policy and both exclusions, so a tagged recipient from an
    // excluded client is still enforced.
    if (isTagged(recipient))
        return BATV_ENFORCED;
    if (isBatvOptional(recipient) || isExcludedClient(client) || isExcludedRecipient(recipient))
        return BATV_OPTIONAL;
    return BATV_ENFORCED;
}

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
