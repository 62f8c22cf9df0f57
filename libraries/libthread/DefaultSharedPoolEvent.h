// The pool event for pools used by threads only: a condition variable
// bound to the event's mutex. A waiting thread blocks (and with it every
// fiber it runs). Failures of the system calls are assertion failures.
#pragma once

#include "libthread/Condition.h"
#include "libthread/SharedPoolEvent.h"

namespace tamrix {
namespace thread {

class DefaultSharedPoolEvent : public SharedPoolEvent {
public:
    DefaultSharedPoolEvent();
    ~DefaultSharedPoolEvent() override;

    void wait() override;
    void signal() override;

private:
    Condition m_condition;
};

} // namespace thread
} // namespace tamrix
