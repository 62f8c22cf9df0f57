// The thread-blocking select: a table of waitables with the directions
// registered for each (the table keeps each waitable alive while it is
// registered), waited on with one poll. wait() enters every ready waitable
// with its ready directions into the caller's map (an empty set for an error
// or hang-up condition; other entries of the map stay), returns their
// number, 0 after the time-out, and lowers a given time-out by the time
// spent. A signal does not end the wait. Fails with io::IoException
// ("poll"). Used by one thread or fiber at a time.
#pragma once

#include "libnet/Select.h"

namespace tamrix {
namespace net {

class DefaultSelect : public Select {
public:
    DefaultSelect();
    ~DefaultSelect() override;

    using Select::wait;
    IoFlags add(base::SharedPtr<Waitable> waitable, IoFlags flags) override;
    IoFlags remove(base::SharedPtr<Waitable> waitable, IoFlags flags) override;
    IoFlags get(base::SharedPtr<Waitable> waitable) const override;
    std::size_t wait(WaitableMap& ready, base::Timeout* timeout) override;

    const WaitableMap& events() const { return m_events; }

private:
    WaitableMap m_events;
};

} // namespace net
} // namespace tamrix
