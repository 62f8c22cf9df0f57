// The policy question whether a client or a sender is blacklisted for one
// recipient. Given the client's address, the sender (empty for the null
// sender) and the recipient; answers true and says why in reason, or false
// and leaves reason as it was. Throws a debug::Exception when the answering
// service fails.
#pragma once

#include "libnet/EmailAddress.h"
#include "libnet/IpAddress.h"
#include "policy/BlacklistReason.h"
#include "policy/Query.h"

namespace tamrix {
namespace sorvane {
namespace policy {

class BlacklistQuery : public virtual Query {
public:
    ~BlacklistQuery() override;

    virtual bool isBlacklisted(const net::IpAddress& client, const net::EmailAddress& sender,
                               const net::EmailAddress& recipient, BlacklistReason& reason) = 0;
};

} // namespace policy
} // namespace sorvane
} // namespace tamrix
