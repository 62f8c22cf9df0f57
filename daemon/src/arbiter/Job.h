// One thing to do with a mail for some of its recipients (deliver, reject,
// delete, freeze, or several of these in turn). execute runs it once,
// writes into the report what became of the recipients it serves and
// returns their status on the scale of ArbiterStatus.
#pragma once

#include "arbiter/JobReport.h"

#include <cstdint>

namespace tamrix {
namespace log {
class Log;
}
namespace sorvane {
namespace arbiter {

class Job {
public:
    virtual ~Job();
    virtual std::int32_t execute(JobReport& report, log::Log& log) = 0;
};

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
