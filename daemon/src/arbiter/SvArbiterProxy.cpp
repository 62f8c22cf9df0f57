/*
 * Hands one received mail to the arbiter queue and returns the status its call gives back.
 */
#include "arbiter/SvArbiterProxy.h"

namespace tamrix {
namespace sorvane {
namespace arbiter {

ArbiterStatus SvArbiterProxy::process(const smtp::SmtpEnvelope& envelope, io::SpoolDevice& message,
                                      smtp::SmtpResponse& response)
{
    ArbiterData job;
    // The caller's objects are held by address, not copied.
    job.envelope = &envelope;
    job.spool = &message;
    job.response = &response;
    return m_queue.call(job);
}

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
