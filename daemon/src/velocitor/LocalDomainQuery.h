// Whether the velocitor service counts a domain as local.
// Blocks the asker (a fiber parks) until a worker has answered; a failure
// of the service or of the module's shutdown is an exception, never an
// answer. Immutable; any number of askers at once.
#pragma once

#include "policy/LocalDomainQuery.h"
#include "velocitor/Query.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

class LocalDomainQuery : public policy::LocalDomainQuery, public Query {
public:
    explicit LocalDomainQuery(ThreadPool& pool) : Query(pool) {}

    // policy::LocalDomainQuery
    bool isLocalDomain(const net::DomainName& domain) override;
};

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
