/*
 * Holds TLS parameters per recipient scope, under a client netmask or a sender pattern, and picks
 * the parameters for one connection. Unlike the mail-action rules, each entry holds one Parameters
 * value, not a list. The short add overloads fill in ANY_DOMAIN and MATCH_BOTH and hand on to a
 * fuller overload. addDefault is a sender rule for any sender domain under any recipient domain.
 * getTlsPolicy asks the client rules first and the sender rules only when none matched, then sets
 * the certificates from the recipient.
 */
#include "config/policy/TlsPolicyConfig.h"

#include "config/policy/ScopeLookup.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

void TlsPolicyConfig::addClient(const Parameters& params, const net::Netmask& client,
                                const net::DomainName& recipientDomain, DomainFlags recipientFlags)
{
    // Each flagged recipient pattern gets its own network map, created when it is missing, and the
    // netmask is set in it. The value is a single Parameters, not a list as in the mail-action
    // rules.
    forEachPattern(m_clients, recipientDomain, recipientFlags,
                   [&](net::IpAddressScope<Parameters>& networks) { networks.set(client, params); });
}

void TlsPolicyConfig::addClient(const Parameters& params, const net::Netmask& client,
                                const net::DomainName& recipientDomain)
{
    addClient(params, client, recipientDomain, net::MATCH_BOTH);
}

void TlsPolicyConfig::addClient(const Parameters& params, const net::Netmask& client)
{
    addClient(params, client, net::ANY_DOMAIN, net::MATCH_BOTH);
}

void TlsPolicyConfig::addClient(const Parameters& params, const net::Netmask& client,
                                const net::EmailAddress& recipient)
{
    // One recipient address writes into its exact entry, with no domain flags involved.
    m_clients.get(recipient).set(client, params);
}

void TlsPolicyConfig::addSender(const Parameters& params, const net::EmailAddress& sender,
                                const net::EmailAddress& recipient)
{
    m_senders.get(recipient).set(sender, params);
}

void TlsPolicyConfig::addSender(const Parameters& params, const net::DomainName& senderDomain,
                                DomainFlags senderFlags, const net::EmailAddress& recipient)
{
    // This is a plain assignment: a second rule for the same sender pattern and recipient
    // overwrites the first, so the last one added wins.
    forEachPattern(m_senders.get(recipient), senderDomain, senderFlags, [&](Parameters& held) { held = params; });
}

void TlsPolicyConfig::addSender(const Parameters& params, const net::DomainName& senderDomain,
                                const net::EmailAddress& recipient)
{
    addSender(params, senderDomain, net::MATCH_BOTH, recipient);
}

void TlsPolicyConfig::addSender(const Parameters& params, const net::DomainName& senderDomain,
                                DomainFlags senderFlags, const net::DomainName& recipientDomain,
                                DomainFlags recipientFlags)
{
    forEachPattern(m_senders, recipientDomain, recipientFlags, [&](net::EmailAddressScope<Parameters>& senders) {
        // Recipient patterns are the outer loop and sender patterns the inner one, so MATCH_BOTH
        // on both sides assigns the parameters in four places.
        forEachPattern(senders, senderDomain, senderFlags, [&](Parameters& held) { held = params; });
    });
}

void TlsPolicyConfig::addSender(const Parameters& params, const net::DomainName& senderDomain,
                                DomainFlags senderFlags, const net::DomainName& recipientDomain)
{
    addSender(params, senderDomain, senderFlags, recipientDomain, net::MATCH_BOTH);
}

void TlsPolicyConfig::addSender(const Parameters& params, const net::DomainName& senderDomain,
                                const net::DomainName& recipientDomain, DomainFlags recipientFlags)
{
    addSender(params, senderDomain, net::MATCH_BOTH, recipientDomain, recipientFlags);
}

void TlsPolicyConfig::addSender(const Parameters& params, const net::DomainName& senderDomain,
                                const net::DomainName& recipientDomain)
{
    addSender(params, senderDomain, net::MATCH_BOTH, recipientDomain, net::MATCH_BOTH);
}

void TlsPolicyConfig::addSender(const Parameters& params, const net::DomainName& senderDomain,
                                DomainFlags senderFlags)
{
    addSender(params, senderDomain, senderFlags, net::ANY_DOMAIN, net::MATCH_BOTH);
}

void TlsPolicyConfig::addSender(const Parameters& params, const net::DomainName& senderDomain)
{
    addSender(params, senderDomain, net::MATCH_BOTH, net::ANY_DOMAIN, net::MATCH_BOTH);
}

void TlsPolicyConfig::addSender(const Parameters& params, const net::EmailAddress& sender,
                                const net::DomainName& recipientDomain, DomainFlags recipientFlags)
{
    forEachPattern(m_senders, recipientDomain, recipientFlags,
                   [&](net::EmailAddressScope<Parameters>& senders) { senders.set(sender, params); });
}

void TlsPolicyConfig::addSender(const Parameters& params, const net::EmailAddress& sender,
                                const net::DomainName& recipientDomain)
{
    addSender(params, sender, recipientDomain, net::MATCH_BOTH);
}

void TlsPolicyConfig::addSender(const Parameters& params, const net::EmailAddress& sender)
{
    addSender(params, sender, net::ANY_DOMAIN, net::MATCH_BOTH);
}

void TlsPolicyConfig::addDefault(const Parameters& params)
{
    // The default is the sender domain ANY_DOMAIN with both flags in every recipient pattern. So a
    // later addDefault overwrites an earlier one, and any client rule that matches is taken before
    // it.
    addSender(params, net::ANY_DOMAIN, net::MATCH_BOTH, net::ANY_DOMAIN, net::MATCH_BOTH);
}

TlsPolicyConfig::Parameters TlsPolicyConfig::getTlsPolicy(const net::IpAddress& client,
                                                          const net::EmailAddress& sender,
                                                          const net::EmailAddress& recipient) const
{
    // Neither a client of IpAddress::ANY nor an empty sender is skipped here, unlike
    // getMailActions; both are matched as they are.
    const Parameters* found = matchClient(m_clients, recipient, client);
    if (!found)
        found = matchSender(m_senders, recipient, sender);
    // With no rule, the answer is a default-constructed Parameters, whose certificates are not set
    // to the recipient's domain.
    if (!found)
        return Parameters();
    // This is a copy, so setting certificates below leaves the stored rule unchanged for other
    // recipients.
    Parameters answer = *found;
    // The trust store is chosen by the recipient's domain, never by the rule.
    answer.certificates = recipient.domain();
    return answer;
}

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
