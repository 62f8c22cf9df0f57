// Whether the velocitor service lists the client (code 1) or the sender (code 2)
// for a recipient; code 0 leaves reason as it was, any other code is
// debug::Exception "invalid blacklist reason".
// Blocks the asker (a fiber parks) until a worker has answered; a failure
// of the service or of the module's shutdown is an exception, never an
// answer. Immutable; any number of askers at once.
#pragma once

#include "policy/BlacklistQuery.h"
#include "velocitor/Query.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

class BlacklistQuery : public policy::BlacklistQuery, public Query {
public:
    explicit BlacklistQuery(ThreadPool& pool) : Query(pool) {}

    // policy::BlacklistQuery
    bool isBlacklisted(const net::IpAddress& client, const net::EmailAddress& sender,
                       const net::EmailAddress& recipient, policy::BlacklistReason& reason) override;
};

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
