#include "mgmt/SmtpErrorInfo.h"

#include "mgmt/Statistics.h"

namespace tamrix {
namespace sorvane {
namespace mgmt {

SmtpErrorInfo::SmtpErrorInfo() : count(STATISTICS_TICK, STATISTICS_HISTORY) {}

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
