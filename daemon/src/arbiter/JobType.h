// The kinds of job, in the order in which the jobs of one mail run:
// deliveries first, then deletes, rejects, freezes and the composite jobs
// of recipients with copies through other relays. toJobType maps a final
// mail action to its kind; any other action is an assertion failure.
#pragma once

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace arbiter {

enum JobType : std::int32_t {
    JOB_SENDMAIL = 0,
    JOB_DELETE = 1,
    JOB_REJECT = 2,
    JOB_FREEZE = 3,
    JOB_COMPOSITE = 4,
};

// Given the tag of a policy::MailAction.
JobType toJobType(int mailActionTag);

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
