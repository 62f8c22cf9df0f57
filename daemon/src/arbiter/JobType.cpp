/*
 * Maps the tag of a final mail action to the job kind that carries it out. Delivering and
 * forwarding share the delivery kind because JobDescriptorMap handles a forward by changing the
 * target address.
 */
#include "arbiter/JobType.h"

#include "libdebug/Assert.h"
#include "policy/MailAction.h"

namespace tamrix {
namespace sorvane {
namespace arbiter {

JobType toJobType(int mailActionTag)
{
    switch (mailActionTag) {
    case policy::MAILACTION_DELIVER:
    case policy::MAILACTION_FORWARD:
        return JOB_SENDMAIL;
    case policy::MAILACTION_DELETE:
        return JOB_DELETE;
    case policy::MAILACTION_REJECT:
        return JOB_REJECT;
    case policy::MAILACTION_FREEZE:
        return JOB_FREEZE;
    // Actions that only shape or route the delivery are split off before the final action is
    // converted.
    case policy::MAILACTION_SET_SERVER:
    case policy::MAILACTION_COPY_TO:
    case policy::MAILACTION_ADD_HEADER:
    case policy::MAILACTION_REMOVE_HEADER:
    case policy::MAILACTION_REWRITE_SUBJECT:
    case policy::MAILACTION_SUBSTITUTE_TYPE:
    case policy::MAILACTION_COPY_MAIL:
        TAMRIX_FAIL("cannot convert non-final mail action type to job type");
    default:
        TAMRIX_FAIL("invalid mail action type");
    }
}

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
