// Where the inbound service hands a received mail: the envelope, the spooled
// message and the reply to fill in. process() blocks the calling fiber (or
// thread) until the mail is decided and returns its status; on the way it
// binds "sorvane-id" and "message" in the reply's bindings for the
// end-of-data texts. It throws when the mail cannot be taken (a full queue,
// a shutting-down arbiter, a worker's failure). The spool device is read by
// another thread while the call waits, so the caller leaves it alone until
// process() returns.
#pragma once

#include "arbiter/ArbiterStatus.h"
#include "libbase/Virtual.h"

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

class ArbiterProxy : public base::Virtual {
public:
    ~ArbiterProxy() override = default;

    virtual ArbiterStatus process(const smtp::SmtpEnvelope& envelope, io::SpoolDevice& message,
                                  smtp::SmtpResponse& response) = 0;
};

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
