// Whether the velocitor service blocks a client address; detail always takes
// the answer's text, with CR, LF and NUL made blanks so that it cannot split
// a log or reply line.
// Blocks the asker (a fiber parks) until a worker has answered; a failure
// of the service or of the module's shutdown is an exception, never an
// answer. Immutable; any number of askers at once.
#pragma once

#include "policy/IpBlockQuery.h"
#include "velocitor/Query.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

class IpBlockQuery : public policy::IpBlockQuery, public Query {
public:
    explicit IpBlockQuery(ThreadPool& pool) : Query(pool) {}

    // policy::IpBlockQuery
    bool isBlocked(const net::IpAddress& client, std::string& detail) override;
};

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
