// The arbiter module's door for the inbound service: process() posts the
// mail on the arbiter queue and waits (a fiber parks, a thread blocks)
// until a worker has answered. A mail posted after the module's shutdown,
// or still queued when it came, fails with thread::FutureCanceled "Future
// canceled"; a worker's failure arrives as thread::FutureFailed with its
// text.
#pragma once

#include "arbiter/ArbiterData.h"
#include "arbiter/ArbiterProxy.h"

namespace tamrix {
namespace sorvane {
namespace arbiter {

class SvArbiterProxy : public ArbiterProxy {
public:
    explicit SvArbiterProxy(ArbiterQueue& queue) : m_queue(queue) {}

    ArbiterStatus process(const smtp::SmtpEnvelope& envelope, io::SpoolDevice& message,
                          smtp::SmtpResponse& response) override;

private:
    ArbiterQueue& m_queue;
};

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
