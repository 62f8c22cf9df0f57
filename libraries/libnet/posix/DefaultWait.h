// The thread-blocking wait: polls one waitable's descriptor until it is
// ready for one of the directions asked for (an error or hang-up condition
// counts as ready; the next I/O call reports it). A null time-out waits
// without limit; a given one is cut to whole milliseconds for poll and,
// when the wait succeeds, lowered by the time spent (not below 0). A signal
// does not end the wait: poll is repeated. Fails with OperationTimedOut
// ("poll") when the time-out passes and with io::IoException ("poll") when
// poll fails. One process-wide instance serves every thread.
#pragma once

#include "libbase/Singleton.h"
#include "libnet/Wait.h"

namespace tamrix {
namespace net {

class DefaultWait : public Wait, public base::Singleton<DefaultWait> {
public:
    DefaultWait();
    ~DefaultWait() override;

    using Wait::wait;
    void wait(Waitable& waitable, IoFlags flags, base::Timeout* timeout) override;
};

} // namespace net
} // namespace tamrix
