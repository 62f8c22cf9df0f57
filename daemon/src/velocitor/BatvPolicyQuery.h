// The BATV policy the velocitor service sets for a recipient, its number taken
// as it is (0 optional, 1 enforced).
// Blocks the asker (a fiber parks) until a worker has answered; a failure
// of the service or of the module's shutdown is an exception, never an
// answer. Immutable; any number of askers at once.
#pragma once

#include "policy/BatvPolicyQuery.h"
#include "velocitor/Query.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

class BatvPolicyQuery : public policy::BatvPolicyQuery, public Query {
public:
    explicit BatvPolicyQuery(ThreadPool& pool) : Query(pool) {}

    // policy::BatvPolicyQuery
    policy::BatvPolicy getBatvPolicy(const net::IpAddress& client, const net::EmailAddress& sender,
                                     const net::EmailAddress& recipient) override;
};

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
