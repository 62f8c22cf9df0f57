// The configuration's mail-action rules: lists of mail actions stored under a
// recipient scope (exact address, domain, sub-domains, or every recipient)
// and one criterion (client network, sender address or domain, mail type),
// plus per recipient scope the actions that replace a refusal when a frozen
// mail is processed again. Given the rules while the configuration is read,
// and afterwards a client, sender, recipient and mail type; produces the
// list of the first rule that applies (client before sender before mail
// type, the most specific recipient scope first), empty when none does.
// Adding appends, never replaces. A flag outside the two domain flags is the
// assertion failure "invalid domain name pattern"; looking up never fails.
// Filled on one thread, then only read: any number of threads may look up.
#pragma once

#include "libbase/BitFlags.h"
#include "libbase/MailType.h"
#include "libnet/DomainName.h"
#include "libnet/EmailAddress.h"
#include "libnet/EmailAddressScope.h"
#include "libnet/IpAddress.h"
#include "libnet/IpAddressScope.h"
#include "libnet/Netmask.h"
#include "libnet/ScopeFlags.h"
#include "policy/MailAction.h"

#include <map>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

class MailActionConfig {
public:
    using Action = sorvane::policy::MailAction;
    using Actions = std::vector<Action>;
    using DomainFlags = base::BitFlags<net::DomainScopeFlags>;

    // Client rules: every recipient, a recipient domain, or one recipient.
    void addClient(const Action& action, const net::Netmask& client);
    void addClient(const Action& action, const net::Netmask& client, const net::DomainName& recipientDomain);
    void addClient(const Action& action, const net::Netmask& client, const net::DomainName& recipientDomain,
                   DomainFlags flags);
    void addClient(const Action& action, const net::Netmask& client, const net::EmailAddress& recipient);

    // Sender rules by sender address.
    void addMailfrom(const Action& action, const net::EmailAddress& sender);
    void addMailfrom(const Action& action, const net::EmailAddress& sender, const net::DomainName& recipientDomain);
    void addMailfrom(const Action& action, const net::EmailAddress& sender, const net::DomainName& recipientDomain,
                     DomainFlags flags);
    void addMailfrom(const Action& action, const net::EmailAddress& sender, const net::EmailAddress& recipient);

    // Sender rules by sender domain.
    void addMailfrom(const Action& action, const net::DomainName& senderDomain);
    void addMailfrom(const Action& action, const net::DomainName& senderDomain, DomainFlags senderFlags);
    void addMailfrom(const Action& action, const net::DomainName& senderDomain,
                     const net::DomainName& recipientDomain);
    void addMailfrom(const Action& action, const net::DomainName& senderDomain, DomainFlags senderFlags,
                     const net::DomainName& recipientDomain);
    void addMailfrom(const Action& action, const net::DomainName& senderDomain,
                     const net::DomainName& recipientDomain, DomainFlags recipientFlags);
    void addMailfrom(const Action& action, const net::DomainName& senderDomain, DomainFlags senderFlags,
                     const net::DomainName& recipientDomain, DomainFlags recipientFlags);
    void addMailfrom(const Action& action, const net::DomainName& senderDomain, DomainFlags senderFlags,
                     const net::EmailAddress& recipient);

    // Mail-type rules; a type with minor type 0 stands for its major type.
    void addMailtype(const Action& action, const base::MailType& type);
    void addMailtype(const Action& action, const base::MailType& type, const net::DomainName& recipientDomain);
    void addMailtype(const Action& action, const base::MailType& type, const net::DomainName& recipientDomain,
                     DomainFlags flags);
    void addMailtype(const Action& action, const base::MailType& type, const net::EmailAddress& recipient);

    // The actions that take the place of a Reject after freezing.
    void addRejectAlternative(const Action& action);
    void addRejectAlternative(const Action& action, const net::DomainName& recipientDomain);
    void addRejectAlternative(const Action& action, const net::DomainName& recipientDomain, DomainFlags flags);
    void addRejectAlternative(const Action& action, const net::EmailAddress& recipient);

    // Client rules (unless the client is 0.0.0.0), else sender rules (unless
    // the sender is the null sender), else mail-type rules.
    Actions getMailActions(const net::IpAddress& client, const net::EmailAddress& sender,
                           const net::EmailAddress& recipient, const base::MailType& type) const;
    // The same, with the first Reject replaced by the recipient's reject
    // alternatives when it has any.
    Actions getMailActionsAfterFreezing(const net::IpAddress& client, const net::EmailAddress& sender,
                                        const net::EmailAddress& recipient, const base::MailType& type) const;

private:
    using TypeMap = std::map<base::MailType, Actions>;

    Actions matchClient(const net::IpAddress& client, const net::EmailAddress& recipient) const;
    Actions matchMailfrom(const net::EmailAddress& sender, const net::EmailAddress& recipient) const;
    Actions matchMailtype(const base::MailType& type, const net::EmailAddress& recipient) const;
    Actions matchAlternatives(const net::EmailAddress& recipient) const;

    net::EmailAddressScope<net::IpAddressScope<Actions>> m_clients;
    net::EmailAddressScope<net::EmailAddressScope<Actions>> m_senders;
    net::EmailAddressScope<TypeMap> m_mailTypes;
    net::EmailAddressScope<Actions> m_rejectAlternatives;
};

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
