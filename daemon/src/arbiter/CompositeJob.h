// Runs several jobs of one recipient in turn: the copies through other
// relays first, the main delivery last. The first job that does not
// succeed ends it with that job's status, and the jobs behind it are not
// run. When that leaves the main delivery untried, the recipients of the
// composite job are marked "<copy>", temporary failure 451 with the failed
// copy's text: the recipient was not served, whatever the copy relay
// answered, so a thawed mail is tried again for it rather than dropped.
// Exceptions of the jobs pass through.
#pragma once

#include "arbiter/AddressOrder.h"
#include "arbiter/Job.h"
#include "libbase/SharedPtr.h"
#include "libnet/EmailAddress.h"

#include <deque>
#include <set>

namespace tamrix {
namespace sorvane {
namespace arbiter {

class CompositeJob : public Job {
public:
    void addJob(base::SharedPtr<Job> job);
    // The recipients the jobs are run for.
    void addRecipient(const net::EmailAddress& recipient);

    // Job
    std::int32_t execute(JobReport& report, log::Log& log) override;

private:
    std::deque<base::SharedPtr<Job>> m_jobs;
    std::set<net::EmailAddress, AddressOrder> m_recipients;
};

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
