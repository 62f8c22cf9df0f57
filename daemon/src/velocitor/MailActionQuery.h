// The mail actions the velocitor service sets for one recipient of a mail,
// in the answer's order (see velocitor/Conversions.h for what fails). A mail
// type without a wire form fails before anything is asked.
// Blocks the asker (a fiber parks) until a worker has answered; a failure
// of the service or of the module's shutdown is an exception, never an
// answer. Immutable; any number of askers at once.
#pragma once

#include "policy/MailActionQuery.h"
#include "velocitor/Query.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

class MailActionQuery : public policy::MailActionQuery, public Query {
public:
    explicit MailActionQuery(ThreadPool& pool) : Query(pool) {}

    // policy::MailActionQuery
    std::vector<policy::MailAction> getMailActions(const net::IpAddress& client, const net::EmailAddress& sender,
                                                   const net::EmailAddress& recipient, const base::MailType& type,
                                                   const ProcessingStage& stage) override;
};

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
