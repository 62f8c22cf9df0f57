// A readiness multiplexer over many waitables. Each waitable is registered
// with the union of the directions added for it; wait() blocks until one of
// them is ready or the time-out passes and reports every ready waitable with
// the directions it is ready for (an empty set for an error or hang-up
// condition). A time-out is not an error here: wait() then returns 0.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"
#include "libnet/IoFlag.h"
#include "libnet/Waitable.h"

#include <cstddef>
#include <map>

namespace tamrix {
namespace base {
class Timeout;
}

namespace net {

// Waitables with a set of directions each, ordered by waitable.
typedef std::map<base::SharedPtr<Waitable>, IoFlags> WaitableMap;

class Select : public base::Virtual {
public:
    ~Select() override;

    // Merges the flags into the waitable's registration; returns the result.
    virtual IoFlags add(base::SharedPtr<Waitable> waitable, IoFlags flags) = 0;
    // Clears the flags, dropping the registration when none is left; returns
    // what remains (empty for a waitable that was not registered).
    virtual IoFlags remove(base::SharedPtr<Waitable> waitable, IoFlags flags) = 0;
    // The registered flags, or the empty set.
    virtual IoFlags get(base::SharedPtr<Waitable> waitable) const = 0;
    // Enters every ready waitable with its ready flags into ready and returns
    // their number; a null time-out waits without limit, and the time-out
    // may be reduced to the time that was left.
    virtual std::size_t wait(WaitableMap& ready, base::Timeout* timeout) = 0;

    std::size_t wait(WaitableMap& ready);
    std::size_t wait(WaitableMap& ready, base::Timeout& timeout);

    static int getHandle(Waitable& waitable);
};

} // namespace net
} // namespace tamrix
