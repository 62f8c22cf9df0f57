// The configuration's TLS policy: TLS requirements stored under a recipient
// pattern and a client network, or under a recipient pattern and a sender
// pattern (exact addresses, or domains under the two domain flags). Given
// the rules while the configuration is read, and afterwards a client,
// sender and recipient; answers the first client rule (most specific
// recipient pattern first, then longest prefix), else the first sender rule
// (most specific recipient pattern first, then most specific sender
// pattern), with the trust-store name set to the recipient's domain; no
// demand when nothing matches. Storing under a key again replaces the
// record. A flag outside the two domain flags is the assertion failure
// "invalid domain name pattern"; looking up never fails. Filled on one
// thread, then only read: any number of threads may look up.
#pragma once

#include "libbase/BitFlags.h"
#include "libnet/DomainName.h"
#include "libnet/EmailAddress.h"
#include "libnet/EmailAddressScope.h"
#include "libnet/IpAddress.h"
#include "libnet/IpAddressScope.h"
#include "libnet/Netmask.h"
#include "libnet/ScopeFlags.h"
#include "policy/TlsPolicyParameters.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

class TlsPolicyConfig {
public:
    using Parameters = sorvane::policy::TlsPolicyParameters;
    using DomainFlags = base::BitFlags<net::DomainScopeFlags>;

    void addClient(const Parameters& params, const net::Netmask& client, const net::DomainName& recipientDomain,
                   DomainFlags recipientFlags);
    void addClient(const Parameters& params, const net::Netmask& client, const net::DomainName& recipientDomain);
    void addClient(const Parameters& params, const net::Netmask& client);
    void addClient(const Parameters& params, const net::Netmask& client, const net::EmailAddress& recipient);

    void addSender(const Parameters& params, const net::EmailAddress& sender, const net::EmailAddress& recipient);
    void addSender(const Parameters& params, const net::DomainName& senderDomain, DomainFlags senderFlags,
                   const net::EmailAddress& recipient);
    void addSender(const Parameters& params, const net::DomainName& senderDomain,
                   const net::EmailAddress& recipient);
    void addSender(const Parameters& params, const net::DomainName& senderDomain, DomainFlags senderFlags,
                   const net::DomainName& recipientDomain, DomainFlags recipientFlags);
    void addSender(const Parameters& params, const net::DomainName& senderDomain, DomainFlags senderFlags,
                   const net::DomainName& recipientDomain);
    void addSender(const Parameters& params, const net::DomainName& senderDomain,
                   const net::DomainName& recipientDomain, DomainFlags recipientFlags);
    void addSender(const Parameters& params, const net::DomainName& senderDomain,
                   const net::DomainName& recipientDomain);
    void addSender(const Parameters& params, const net::DomainName& senderDomain, DomainFlags senderFlags);
    void addSender(const Parameters& params, const net::DomainName& senderDomain);
    void addSender(const Parameters& params, const net::EmailAddress& sender, const net::DomainName& recipientDomain,
                   DomainFlags recipientFlags);
    void addSender(const Parameters& params, const net::EmailAddress& sender,
                   const net::DomainName& recipientDomain);
    void addSender(const Parameters& params, const net::EmailAddress& sender);
    // Every sender to every recipient, reached after every other rule.
    void addDefault(const Parameters& params);

    Parameters getTlsPolicy(const net::IpAddress& client, const net::EmailAddress& sender,
                            const net::EmailAddress& recipient) const;

private:
    net::EmailAddressScope<net::IpAddressScope<Parameters>> m_clients;
    net::EmailAddressScope<net::EmailAddressScope<Parameters>> m_senders;
};

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
