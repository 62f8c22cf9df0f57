// The policy question whether a bounce to a recipient must carry a valid
// BATV tag. Given the client's address, the sender and the recipient;
// answers BATV_ENFORCED or BATV_OPTIONAL. Throws a debug::Exception when the
// answering service fails.
#pragma once

#include "libnet/EmailAddress.h"
#include "libnet/IpAddress.h"
#include "policy/BatvPolicy.h"
#include "policy/Query.h"

namespace tamrix {
namespace sorvane {
namespace policy {

class BatvPolicyQuery : public virtual Query {
public:
    ~BatvPolicyQuery() override;

    virtual BatvPolicy getBatvPolicy(const net::IpAddress& client, const net::EmailAddress& sender,
                                     const net::EmailAddress& recipient) = 0;
};

} // namespace policy
} // namespace sorvane
} // namespace tamrix
