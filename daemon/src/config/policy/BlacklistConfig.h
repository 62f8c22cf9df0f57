// The configuration's blacklists: client networks and sender patterns
// (exact addresses, or domains under the two domain flags), each listed for
// a recipient pattern or for every recipient. Given the entries while the
// configuration is read, and afterwards a client, sender and recipient;
// answers whether the client (BLACKLIST_IP, always tried first) or else the
// sender (BLACKLIST_MAILFROM) is listed for the recipient, leaving the
// reason untouched when neither is. A flag outside the two domain flags is
// the assertion failure "invalid domain name pattern"; looking up never
// fails. Filled on one thread, then only read: any number of threads may
// look up.
#pragma once

#include "libbase/BitFlags.h"
#include "libnet/DomainName.h"
#include "libnet/EmailAddress.h"
#include "libnet/EmailAddressScope.h"
#include "libnet/IpAddress.h"
#include "libnet/IpAddressScope.h"
#include "libnet/Netmask.h"
#include "libnet/ScopeFlags.h"
#include "policy/BlacklistReason.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

class BlacklistConfig {
public:
    using DomainFlags = base::BitFlags<net::DomainScopeFlags>;

    void addClient(const net::Netmask& client, const net::DomainName& recipientDomain, DomainFlags recipientFlags);
    void addClient(const net::Netmask& client, const net::DomainName& recipientDomain);
    void addClient(const net::Netmask& client);
    void addClient(const net::Netmask& client, const net::EmailAddress& recipient);

    void addSender(const net::EmailAddress& sender, const net::EmailAddress& recipient);
    void addSender(const net::DomainName& senderDomain, DomainFlags senderFlags, const net::EmailAddress& recipient);
    void addSender(const net::DomainName& senderDomain, const net::EmailAddress& recipient);
    void addSender(const net::DomainName& senderDomain, DomainFlags senderFlags,
                   const net::DomainName& recipientDomain, DomainFlags recipientFlags);
    void addSender(const net::DomainName& senderDomain, DomainFlags senderFlags,
                   const net::DomainName& recipientDomain);
    void addSender(const net::DomainName& senderDomain, const net::DomainName& recipientDomain,
                   DomainFlags recipientFlags);
    void addSender(const net::DomainName& senderDomain, const net::DomainName& recipientDomain);
    void addSender(const net::DomainName& senderDomain, DomainFlags senderFlags);
    void addSender(const net::DomainName& senderDomain);
    void addSender(const net::EmailAddress& sender, const net::DomainName& recipientDomain,
                   DomainFlags recipientFlags);
    void addSender(const net::EmailAddress& sender, const net::DomainName& recipientDomain);
    void addSender(const net::EmailAddress& sender);

    bool isBlacklisted(const net::IpAddress& client, const net::EmailAddress& sender,
                       const net::EmailAddress& recipient, sorvane::policy::BlacklistReason& reason) const;

private:
    net::EmailAddressScope<net::IpAddressScope<bool>> m_clients;
    net::EmailAddressScope<net::EmailAddressScope<bool>> m_senders;
};

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
