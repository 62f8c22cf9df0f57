#include "config/parser/ApplyBlacklists.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

namespace {

// The entries of one <recipient> block for one recipient address.
void applyForAddress(const RecipientBlacklistSection& block, const net::EmailAddress& recipient,
                     policy::BlacklistConfig& store)
{
    for (const SenderIpsSection& clients : block.senderIps)
        for (const net::Netmask& network : clients.sources)
            store.addClient(network, recipient);
    for (const MailFromsSection& senders : block.mailFroms) {
        for (const net::EmailAddress& sender : senders.addresses)
            store.addSender(sender, recipient);
        for (const auto& domain : senders.domains)
            store.addSender(domain.first, domain.second, recipient);
    }
}

// The entries of one <recipient> block for one recipient domain pattern.
void applyForDomain(const RecipientBlacklistSection& block, const net::DomainName& recipient,
                    policy::BlacklistConfig::DomainFlags recipientFlags, policy::BlacklistConfig& store)
{
    for (const SenderIpsSection& clients : block.senderIps)
        for (const net::Netmask& network : clients.sources)
            store.addClient(network, recipient, recipientFlags);
    for (const MailFromsSection& senders : block.mailFroms) {
        for (const net::EmailAddress& sender : senders.addresses)
            store.addSender(sender, recipient, recipientFlags);
        for (const auto& domain : senders.domains)
            store.addSender(domain.first, domain.second, recipient, recipientFlags);
    }
}

} // namespace

void applyBlacklists(const BlacklistsSection& section, policy::BlacklistConfig& store)
{
    for (const RecipientBlacklistSection& block : section.recipients) {
        for (const net::EmailAddress& recipient : block.addresses)
            applyForAddress(block, recipient, store);
        for (const auto& domain : block.domains)
            applyForDomain(block, domain.first, domain.second, store);
    }
    for (const SenderIpsSection& clients : section.senderIps)
        for (const net::Netmask& network : clients.sources)
            store.addClient(network);
    for (const MailFromsSection& senders : section.mailFroms) {
        for (const net::EmailAddress& sender : senders.addresses)
            store.addSender(sender);
        for (const auto& domain : senders.domains)
            store.addSender(domain.first, domain.second);
    }
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
