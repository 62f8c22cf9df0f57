// Whether the velocitor service knows an envelope recipient.
// Blocks the asker (a fiber parks) until a worker has answered; a failure
// of the service or of the module's shutdown is an exception, never an
// answer. Immutable; any number of askers at once.
#pragma once

#include "policy/RecipientQuery.h"
#include "velocitor/Query.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

class RecipientQuery : public policy::RecipientQuery, public Query {
public:
    explicit RecipientQuery(ThreadPool& pool) : Query(pool) {}

    // policy::RecipientQuery
    bool isValidRecipient(const net::EmailAddress& recipient) override;
};

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
