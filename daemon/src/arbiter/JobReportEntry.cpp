#include "arbiter/JobReportEntry.h"

namespace tamrix {
namespace sorvane {
namespace arbiter {

JobReportEntry::JobReportEntry() : responseType(SmtpResponseType::OK), responseCode(0) {}

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
