#include "config/parser/ApplyBlacklists.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

namespace {

// The networks and senders of a block's <senderips> and <mailfroms> blocks,
// added with the recipient arguments given (none for every recipient; an
// address; or a domain pattern and its flags).
template <class Block, class... Recipient>
void applyEntries(const Block& block, config::policy::BlacklistConfig& store, const Recipient&... recipient)
{
    for (const SenderIpsSection& clients : block.senderIps)
        for (const net::Netmask& network : clients.sources)
            store.addClient(network, recipient...);
    for (const MailFromsSection& senders : block.mailFroms) {
        for (const net::EmailAddress& sender : senders.addresses)
            store.addSender(sender, recipient...);
        for (const auto& domain : senders.domains)
            store.addSender(domain.first, domain.second, recipient...);
    }
}

} // namespace

void applyBlacklists(const BlacklistsSection& section, config::policy::BlacklistConfig& store)
{
    for (const RecipientBlacklistSection& block : section.recipients) {
        for (const net::EmailAddress& recipient : block.addresses)
            applyEntries(block, store, recipient);
        for (const auto& domain : block.domains)
            applyEntries(block, store, domain.first, domain.second);
    }
    applyEntries(section, store);
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
