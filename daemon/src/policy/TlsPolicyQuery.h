// The policy question which TLS an SMTP session must have had for one
// recipient. Given the client's address, the sender and the recipient;
// answers the requirement, the expected certificate name and the name of the
// trust store. Throws a debug::Exception when the answering service fails.
#pragma once

#include "libnet/EmailAddress.h"
#include "libnet/IpAddress.h"
#include "policy/Query.h"
#include "policy/TlsPolicyParameters.h"

namespace tamrix {
namespace sorvane {
namespace policy {

class TlsPolicyQuery : public virtual Query {
public:
    ~TlsPolicyQuery() override;

    virtual TlsPolicyParameters getTlsPolicy(const net::IpAddress& client, const net::EmailAddress& sender,
                                             const net::EmailAddress& recipient) = 0;
};

} // namespace policy
} // namespace sorvane
} // namespace tamrix
