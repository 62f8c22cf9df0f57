/*
 * Implements the poll-based select. add, remove and get edit a map from waitables to their
 * registered directions. wait turns that map into a pollfd array in map order and polls once,
 * retrying after signals. It reads the results back by walking the map in the same order, then
 * lowers the time-out by the time elapsed.
 */
#include "libnet/posix/DefaultSelect.h"

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libio/posix/UnixIoException.h"
#include "libnet/posix/SocketCalls.h"

#include <cerrno>
#include <poll.h>
#include <vector>

namespace tamrix {
namespace net {

DefaultSelect::DefaultSelect() = default;

DefaultSelect::~DefaultSelect() = default;

IoFlags DefaultSelect::add(base::SharedPtr<Waitable> waitable, IoFlags flags)
{
    // operator[] inserts an empty set for a new waitable. For example, READ already registered
    // plus an added WRITE returns READ|WRITE.
    IoFlags& registered = m_events[waitable];
    registered |= flags;
    return registered;
}

IoFlags DefaultSelect::remove(base::SharedPtr<Waitable> waitable, IoFlags flags)
{
    WaitableMap::iterator it = m_events.find(waitable);
    if (it == m_events.end())
        return IoFlags();
    // For example, removing READ from READ|WRITE leaves WRITE. Removing every registered direction
    // erases the entry, and the reference to the waitable goes with it.
    const IoFlags left = it->second & ~flags;
    if (left.empty()) {
        m_events.erase(it);
        return IoFlags();
    }
    it->second = left;
    return left;
}

IoFlags DefaultSelect::get(base::SharedPtr<Waitable> waitable) const
{
    WaitableMap::const_iterator it = m_events.find(waitable);
    return it == m_events.end() ? IoFlags() : it->second;
}

std::size_t DefaultSelect::wait(WaitableMap& ready, base::Timeout* timeout)
{
    std::vector<pollfd> descriptors;
    descriptors.reserve(m_events.size());
    for (WaitableMap::const_iterator it = m_events.begin(); it != m_events.end(); ++it) {
        pollfd descriptor;
        // The array follows the map's iteration order, and the read-back loop below depends on
        // that pairing.
        descriptor.fd = getHandle(*it->first);
        descriptor.events = toPollMode(it->second);
        descriptor.revents = 0;
        descriptors.push_back(descriptor);
    }
    base::Timestamp start;
    // -1 tells poll to wait without limit, which is what a null time-out means.
    int milliseconds = -1;
    if (timeout) {
        start = base::Timestamp::now();
        milliseconds = toMilliseconds(*timeout);
    }
    int result;
    for (;;) {
        // With an empty table, poll still sleeps for the time-out, and a null time-out never
        // returns.
        result = ::poll(descriptors.empty() ? nullptr : &descriptors[0], descriptors.size(), milliseconds);
        if (result >= 0)
            break;
        if (errno != EINTR)
            throw io::UnixIoException::fromErrno("poll", errno, __FILE__, __LINE__);
    }
    std::size_t count = 0;
    if (result > 0) {
        std::vector<pollfd>::const_iterator descriptor = descriptors.begin();
        for (WaitableMap::const_iterator it = m_events.begin(); it != m_events.end(); ++it, ++descriptor) {
            // Waitables with nothing to report are skipped, so they leave no entry in the caller's
            // map.
            if (descriptor->revents == 0)
                continue;
            // Overwrites any entry the caller already had for this waitable.
            ready[it->first] = toIoMode(descriptor->revents);
            ++count;
        }
    }
    if (timeout)
        *timeout -= base::Timeout(base::Timestamp::now() - start);
    return count;
}

} // namespace net
} // namespace tamrix
