// The configuration's valid recipients: exact addresses (letter case
// ignored) and domain patterns. Given the patterns while the configuration
// is read, and afterwards an address; answers whether it is valid: its exact
// entry, its domain's pattern, or a sub-domain pattern of a parent up to the
// root. While nothing is stored every address is valid. An address whose
// domain is not a valid name is looked up as one without a domain. A flag
// outside the two domain flags is the assertion failure "invalid domain
// name pattern"; looking up never fails. Filled on one thread, then only
// read: any number of threads may look up.
#pragma once

#include "libbase/BitFlags.h"
#include "libnet/DomainName.h"
#include "libnet/EmailAddress.h"
#include "libnet/EmailAddressScope.h"
#include "libnet/ScopeFlags.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

class RecipientConfig {
public:
    void addRecipient(const net::EmailAddress& address);
    // Without flags: the domain and every domain below it.
    void addRecipient(const net::DomainName& domain);
    void addRecipient(const net::DomainName& domain, base::BitFlags<net::DomainScopeFlags> flags);

    bool isValidRecipient(const net::EmailAddress& address) const;

private:
    net::EmailAddressScope<bool> m_recipients;
    // Whether any address or domain pattern was stored.
    bool m_configured = false;
};

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
