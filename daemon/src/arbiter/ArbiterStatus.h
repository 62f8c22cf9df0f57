// The outcome of one mail and of one job, ordered by severity so that the
// outcomes of several jobs combine by taking the largest. The inbound data
// collector answers each with its own end-of-data reply.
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

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
