// The job of one received mail on the arbiter queue: the poster's envelope,
// spooled message and reply, which outlive the job because the poster waits
// for its answer. Pointers, as queue jobs are copied and made empty.
#pragma once

#include "arbiter/ArbiterStatus.h"
#include "libscheduler/SchedulerCondition.h"
#include "libthread/Condition.h"
#include "libthread/JobQueue.h"

namespace tamrix {
namespace io {
class SpoolDevice;
}
namespace smtp {
class SmtpEnvelope;
class SmtpResponse;
} // namespace smtp

namespace sorvane {
namespace arbiter {

struct ArbiterData {
    const smtp::SmtpEnvelope* envelope = nullptr;
    io::SpoolDevice* spool = nullptr;
    smtp::SmtpResponse* response = nullptr;
};

// Posted by the inbound connections' fibers, taken by the arbiter workers.
typedef thread::JobQueue<ArbiterData, ArbiterStatus, scheduler::SchedulerCondition, thread::Condition>
    ArbiterQueue;

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
