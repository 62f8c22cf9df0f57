/*
 * Holds blacklisted client networks and senders, each filed under the recipients they apply to.
 * The outer scope is keyed by recipient address or domain pattern; the inner one holds client
 * networks, or sender addresses and domain patterns. The many overloads only fill in defaults,
 * MATCH_BOTH for missing flags and ANY_DOMAIN for a missing recipient, and funnel into a few
 * storing forms. isBlacklisted then asks the lookup helpers for the recipient's entries, client
 * before sender.
 */
#include "config/policy/BlacklistConfig.h"

#include "config/policy/ScopeLookup.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

void BlacklistConfig::addClient(const net::Netmask& client, const net::DomainName& recipientDomain,
                                DomainFlags recipientFlags)
{
    // The network is added to the inner scope of every recipient pattern the flags select; adding
    // it again just sets true once more.
    forEachPattern(m_clients, recipientDomain, recipientFlags,
                   [&](net::IpAddressScope<bool>& networks) { networks.set(client, true); });
}

void BlacklistConfig::addClient(const net::Netmask& client, const net::DomainName& recipientDomain)
{
    addClient(client, recipientDomain, net::MATCH_BOTH);
}

void BlacklistConfig::addClient(const net::Netmask& client)
{
    addClient(client, net::ANY_DOMAIN, net::MATCH_BOTH);
}

void BlacklistConfig::addClient(const net::Netmask& client, const net::EmailAddress& recipient)
{
    // Keyed by the exact recipient address rather than by a domain pattern.
    m_clients.get(recipient).set(client, true);
}

void BlacklistConfig::addSender(const net::EmailAddress& sender, const net::EmailAddress& recipient)
{
    m_senders.get(recipient).set(sender, true);
}

void BlacklistConfig::addSender(const net::DomainName& senderDomain, DomainFlags senderFlags,
                                const net::EmailAddress& recipient)
{
    // Sender domain patterns go inside the scope held for this one recipient address.
    forEachPattern(m_senders.get(recipient), senderDomain, senderFlags, [](bool& listed) { listed = true; });
}

void BlacklistConfig::addSender(const net::DomainName& senderDomain, const net::EmailAddress& recipient)
{
    addSender(senderDomain, net::MATCH_BOTH, recipient);
}

void BlacklistConfig::addSender(const net::DomainName& senderDomain, DomainFlags senderFlags,
                                const net::DomainName& recipientDomain, DomainFlags recipientFlags)
{
    // Nested walk: every sender pattern is marked in the sender scope of every selected recipient
    // pattern.
    forEachPattern(m_senders, recipientDomain, recipientFlags, [&](net::EmailAddressScope<bool>& senders) {
        forEachPattern(senders, senderDomain, senderFlags, [](bool& listed) { listed = true; });
    });
}

void BlacklistConfig::addSender(const net::DomainName& senderDomain, DomainFlags senderFlags,
                                const net::DomainName& recipientDomain)
{
    addSender(senderDomain, senderFlags, recipientDomain, net::MATCH_BOTH);
}

void BlacklistConfig::addSender(const net::DomainName& senderDomain, const net::DomainName& recipientDomain,
                                DomainFlags recipientFlags)
{
    addSender(senderDomain, net::MATCH_BOTH, recipientDomain, recipientFlags);
}

void BlacklistConfig::addSender(const net::DomainName& senderDomain, const net::DomainName& recipientDomain)
{
    addSender(senderDomain, net::MATCH_BOTH, recipientDomain, net::MATCH_BOTH);
}

void BlacklistConfig::addSender(const net::DomainName& senderDomain, DomainFlags senderFlags)
{
    addSender(senderDomain, senderFlags, net::ANY_DOMAIN, net::MATCH_BOTH);
}

void BlacklistConfig::addSender(const net::DomainName& senderDomain)
{
    // ANY_DOMAIN under both flags files the sender for every recipient.
    addSender(senderDomain, net::MATCH_BOTH, net::ANY_DOMAIN, net::MATCH_BOTH);
}

void BlacklistConfig::addSender(const net::EmailAddress& sender, const net::DomainName& recipientDomain,
                                DomainFlags recipientFlags)
{
    // An exact sender address goes into the sender scope of each selected recipient pattern.
    forEachPattern(m_senders, recipientDomain, recipientFlags,
                   [&](net::EmailAddressScope<bool>& senders) { senders.set(sender, true); });
}

void BlacklistConfig::addSender(const net::EmailAddress& sender, const net::DomainName& recipientDomain)
{
    addSender(sender, recipientDomain, net::MATCH_BOTH);
}

void BlacklistConfig::addSender(const net::EmailAddress& sender)
{
    addSender(sender, net::ANY_DOMAIN, net::MATCH_BOTH);
}

bool BlacklistConfig::isBlacklisted(const net::IpAddress& client, const net::EmailAddress& sender,
                                    const net::EmailAddress& recipient,
                                    sorvane::policy::BlacklistReason& reason) const
{
    // The client is tried first, so when both the client and the sender are listed the reason is
    // BLACKLIST_IP.
    if (matchClient(m_clients, recipient, client)) {
        reason = sorvane::policy::BLACKLIST_IP;
        return true;
    }
    if (matchSender(m_senders, recipient, sender)) {
        reason = sorvane::policy::BLACKLIST_MAILFROM;
        return true;
    }
    return false;
}

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
