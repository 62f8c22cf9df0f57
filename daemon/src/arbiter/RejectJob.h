// Refuses the mail for its recipients; the refusal itself is the arbiter's
// answer to the sender. Marks each recipient "<reject>", finished (so a
// thawed mail is not tried again for it), keeping any reply already in its
// entry; returns 1, also without recipients. Cannot fail.
#pragma once

#include "arbiter/AddressOrder.h"
#include "arbiter/Job.h"
#include "libnet/EmailAddress.h"

#include <set>

namespace tamrix {
namespace sorvane {
namespace arbiter {

class RejectJob : public Job {
public:
    void addRecipient(const net::EmailAddress& recipient);

    // Job
    std::int32_t execute(JobReport& report, log::Log& log) override;

private:
    std::set<net::EmailAddress, AddressOrder> m_recipients;
};

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
