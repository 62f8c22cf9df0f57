// The TLS requirement the velocitor service sets for a recipient; a number
// outside 0 to 2 is debug::InvalidArgumentException "invalid TLS policy".
// Blocks the asker (a fiber parks) until a worker has answered; a failure
// of the service or of the module's shutdown is an exception, never an
// answer. Immutable; any number of askers at once.
#pragma once

#include "policy/TlsPolicyQuery.h"
#include "velocitor/Query.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

class TlsPolicyQuery : public policy::TlsPolicyQuery, public Query {
public:
    explicit TlsPolicyQuery(ThreadPool& pool) : Query(pool) {}

    // policy::TlsPolicyQuery
    policy::TlsPolicyParameters getTlsPolicy(const net::IpAddress& client, const net::EmailAddress& sender,
                                             const net::EmailAddress& recipient) override;
};

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
