// Drops the mail for its recipients: nothing is sent and nobody is told.
// Marks each recipient "<delete>", finished, keeping any reply already in
// its entry; returns 0. Cannot fail.
#pragma once

#include "arbiter/AddressOrder.h"
#include "arbiter/Job.h"
#include "libnet/EmailAddress.h"

#include <set>

namespace tamrix {
namespace sorvane {
namespace arbiter {

class DeleteJob : public Job {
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
