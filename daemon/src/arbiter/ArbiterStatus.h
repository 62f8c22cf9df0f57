// The outcome of one mail and of one job. The inbound data collector
// answers each with its own end-of-data reply. The outcomes of several jobs
// combine into the one that must reach the sender: a temporary failure of
// any recipient wins over a permanent one, since a sender told to give up
// would drop the mail also for the recipient that a retry could reach.
#pragma once

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace arbiter {

enum ArbiterStatus : std::int32_t {
    ACCEPT = 0,          // delivered or done: the sender is told it is accepted
    REJECT = 1,          // refused by policy: the sender gets a refusal
    TEMPORARY_ERROR = 2, // the sender is to try again later
    PERMANENT_ERROR = 3, // the sender is not to try again
};

// The combination of two outcomes: temporary error before permanent error
// before refusal before acceptance.
inline std::int32_t combineStatus(std::int32_t a, std::int32_t b)
{
    const auto weight = [](std::int32_t status) { return status == TEMPORARY_ERROR ? PERMANENT_ERROR + 1 : status; };
    return weight(a) >= weight(b) ? a : b;
}

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
