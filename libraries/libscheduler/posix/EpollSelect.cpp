/*
 * Keeps one epoll instance in step with the poll-based select's table. Beside that table, add and
 * remove keep each waitable's descriptor and each descriptor's waitables, and queue the
 * descriptors they touch as dirty. wait first arms every dirty descriptor for one report and
 * reports those epoll refused. It then drains epoll_wait in batches and turns each report into
 * ready entries per waitable. A report spends its arming, so report queues the descriptor again;
 * the generation packed into each arming ties a report to that arming.
 */
#include "libscheduler/posix/EpollSelect.h"

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libio/posix/UnixIoException.h"
#include "libnet/posix/SocketCalls.h"

#include <unistd.h>

#include <cerrno>

namespace tamrix {
namespace scheduler {

namespace {

// Only directions are requested; epoll reports error and hang-up without being asked.
std::uint32_t toEpollMode(net::IoFlags flags)
{
    std::uint32_t events = 0;
    if (flags.isSet(net::IO_READ))
        events |= EPOLLIN;
    if (flags.isSet(net::IO_WRITE))
        events |= EPOLLOUT;
    return events;
}

// Error or hang-up bits alone give an empty set, which is poll's form of a failed descriptor.
net::IoFlags toIoMode(std::uint32_t events)
{
    net::IoFlags flags;
    if (events & EPOLLIN)
        flags.set(net::IO_READ);
    if (events & EPOLLOUT)
        flags.set(net::IO_WRITE);
    return flags;
}

// e.g. fd 7 with generation 3 packs to 0x0000000300000007, and report splits it back.
std::uint64_t toData(int fd, std::uint32_t generation)
{
    return (static_cast<std::uint64_t>(generation) << 32) | static_cast<std::uint32_t>(fd);
}

} // namespace

EpollSelect::EpollSelect() : m_epoll(::epoll_create1(EPOLL_CLOEXEC)), m_events(EVENTS_PER_CALL)
{
    if (m_epoll < 0)
        throw io::UnixIoException::fromErrno("epoll_create1", errno, __FILE__, __LINE__);
}

EpollSelect::~EpollSelect()
{
    ::close(m_epoll);
}

net::IoFlags EpollSelect::add(base::SharedPtr<net::Waitable> waitable, net::IoFlags flags)
{
    // The base table changes first; if the bookkeeping below throws, the catch removes that entry
    // again.
    const net::IoFlags result = DefaultSelect::add(waitable, flags);
    std::unordered_map<const net::Waitable*, int>::const_iterator known = m_handles.find(waitable.get());
    int fd;
    if (known != m_handles.end()) {
        fd = known->second;
    } else {
        // Entered under the descriptor it has now: a socket closed later
        // reports -1, and its registration must still be found.
        fd = getHandle(*waitable);
        try {
            Members& members = m_members[fd];
            // Reserving first leaves push_back nothing to throw after the handle is recorded, so
            // both maps stay in agreement.
            members.reserve(members.size() + 1);
            m_handles.emplace(waitable.get(), fd);
            members.push_back(events().find(waitable));
        } catch (...) {
            m_handles.erase(waitable.get());
            DefaultSelect::remove(waitable, result);
            throw;
        }
    }
    // The descriptor is touched even when the waitable is already known, because sync decides
    // whether new directions need a re-arm.
    touch(fd);
    return result;
}

net::IoFlags EpollSelect::remove(base::SharedPtr<net::Waitable> waitable, net::IoFlags flags)
{
    std::unordered_map<const net::Waitable*, int>::iterator known = m_handles.find(waitable.get());
    // e.g. removing READ from READ|WRITE leaves WRITE, so the waitable stays; report then filters
    // out the direction it no longer wants.
    if (known != m_handles.end() && (get(waitable) & ~flags).empty()) {
        // The table drops the entry: its position goes first. The kernel
        // keeps the descriptor armed until its next report.
        const int fd = known->second;
        std::unordered_map<int, Members>::iterator members = m_members.find(fd);
        for (Members::iterator it = members->second.begin(); it != members->second.end(); ++it) {
            if ((*it)->first.get() == waitable.get()) {
                members->second.erase(it);
                break;
            }
        }
        // With no waitables left, the number may be closed and reused, so sync must re-arm it
        // rather than trust armed.
        if (members->second.empty()) {
            m_members.erase(members);
            if (fd >= 0)
                m_kernel[static_cast<std::size_t>(fd)].unverified = true;
        }
        m_handles.erase(known);
    }
    return DefaultSelect::remove(waitable, flags);
}

// Grows m_kernel to cover fd and queues fd only once; a negative descriptor has nothing to arm.
void EpollSelect::touch(int fd)
{
    if (fd < 0)
        return;
    if (static_cast<std::size_t>(fd) >= m_kernel.size())
        m_kernel.resize(static_cast<std::size_t>(fd) + 1);
    Kernel& kernel = m_kernel[static_cast<std::size_t>(fd)];
    if (!kernel.dirty) {
        m_dirty.push_back(fd);
        kernel.dirty = true;
    }
}

// Arms fd with the union of its members' directions: by MOD while it is registered, otherwise by
// ADD under a new generation.
void EpollSelect::sync(int fd)
{
    Kernel& kernel = m_kernel[static_cast<std::size_t>(fd)];
    std::unordered_map<int, Members>::const_iterator members = m_members.find(fd);
    if (members == m_members.end())
        return; // left armed, or not, until its next report
    net::IoFlags wanted;
    for (const net::WaitableMap::const_iterator& member : members->second)
        wanted |= member->second;
    const std::uint32_t mode = toEpollMode(wanted);
    // e.g. an arming of IN|ONESHOT is kept when only IN is wanted; wanting OUT as well forces a
    // re-arm.
    if (kernel.refusal == 0 && !kernel.unverified && kernel.armed != 0 && (kernel.armed & mode) == mode)
        return;

    epoll_event event;
    event.events = mode | EPOLLONESHOT;
    if (kernel.registered) {
        event.data.u64 = toData(fd, kernel.generation);
        if (::epoll_ctl(m_epoll, EPOLL_CTL_MOD, fd, &event) == 0) {
            kernel.armed = event.events;
            kernel.unverified = false;
            kernel.refusal = 0;
            return;
        }
        if (errno != ENOENT) {
            refuse(fd, errno);
            return;
        }
        // The descriptor was closed: the number is another one now.
        kernel.registered = false;
    }
    // A report still queued from an earlier arming of this number now carries the wrong generation
    // and is dropped.
    ++kernel.generation;
    event.data.u64 = toData(fd, kernel.generation);
    int result = ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event);
    // A number still in the interest list makes ADD fail with EEXIST; it is then modified instead,
    // under the new generation.
    if (result != 0 && errno == EEXIST)
        result = ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, fd, &event);
    if (result != 0) {
        refuse(fd, errno);
        return;
    }
    kernel.registered = true;
    kernel.armed = event.events;
    kernel.unverified = false;
    kernel.refusal = 0;
    m_refused.erase(fd);
}

void EpollSelect::refuse(int fd, int error)
{
    // EINVAL: the number is this select's own descriptor, which a closed
    // descriptor's number can have become; as closed, it is reported.
    if (error != EPERM && error != EBADF && error != EINVAL)
        throw io::UnixIoException::fromErrno("epoll_ctl", error, __FILE__, __LINE__);
    Kernel& kernel = m_kernel[static_cast<std::size_t>(fd)];
    // The next sync of fd tries ADD afresh; until that succeeds, the number is reported on each
    // wait while it has waitables.
    kernel.registered = false;
    kernel.armed = 0;
    kernel.refusal = error;
    m_refused.insert(fd);
}

// e.g. a member wanting READ on an EBADF number is entered with an empty set, and on an EPERM
// number with READ.
std::size_t EpollSelect::reportRefused(net::WaitableMap& ready)
{
    std::size_t count = 0;
    for (std::set<int>::iterator it = m_refused.begin(); it != m_refused.end();) {
        std::unordered_map<int, Members>::const_iterator members = m_members.find(*it);
        if (members == m_members.end()) {
            // Nobody waits on it any more; the number is tried afresh when
            // it comes back.
            m_kernel[static_cast<std::size_t>(*it)].refusal = 0;
            it = m_refused.erase(it);
            continue;
        }
        // As poll reports them: a file is always ready for what is
        // wanted, a closed descriptor is ready with no direction.
        const bool file = m_kernel[static_cast<std::size_t>(*it)].refusal == EPERM;
        for (const net::WaitableMap::const_iterator& member : members->second) {
            ready[member->first] = file ? member->second : net::IoFlags();
            ++count;
        }
        ++it;
    }
    return count;
}

std::size_t EpollSelect::report(const epoll_event& event, net::WaitableMap& ready)
{
    const int fd = static_cast<int>(static_cast<std::uint32_t>(event.data.u64));
    const std::uint32_t generation = static_cast<std::uint32_t>(event.data.u64 >> 32);
    if (fd < 0 || static_cast<std::size_t>(fd) >= m_kernel.size())
        return 0;
    Kernel& kernel = m_kernel[static_cast<std::size_t>(fd)];
    if (!kernel.registered || kernel.generation != generation)
        return 0; // of a descriptor closed since; its one-shot is spent
    // The one-shot is spent: armed drops to 0 and, while waitables remain, touch queues a re-arm
    // for the next wait.
    kernel.armed = 0;
    std::unordered_map<int, Members>::const_iterator members = m_members.find(fd);
    if (members == m_members.end())
        return 0;
    touch(fd);
    std::size_t count = 0;
    for (const net::WaitableMap::const_iterator& member : members->second) {
        // Directions another waitable of the descriptor asked for are not
        // this one's; an error or hang-up is everyone's.
        const std::uint32_t mine = event.events & (toEpollMode(member->second) | EPOLLERR | EPOLLHUP);
        // e.g. a member wanting WRITE is skipped on a report of EPOLLIN alone, and on
        // EPOLLIN|EPOLLHUP it gets an empty set.
        if (mine == 0)
            continue;
        ready[member->first] = toIoMode(mine);
        ++count;
    }
    return count;
}

// start is taken only once, so passes that find only unwanted reports still use up the caller's
// single time-out.
std::size_t EpollSelect::wait(net::WaitableMap& ready, base::Timeout* timeout)
{
    base::Timestamp start;
    if (timeout)
        start = base::Timestamp::now();
    std::size_t count = 0;
    for (;;) {
        std::size_t synced = 0;
        try {
            // On a throw, the entries already synced leave the queue; the failing one stays, still
            // flagged dirty, for the next wait.
            for (; synced < m_dirty.size(); ++synced) {
                sync(m_dirty[synced]);
                m_kernel[static_cast<std::size_t>(m_dirty[synced])].dirty = false;
            }
        } catch (...) {
            m_dirty.erase(m_dirty.begin(), m_dirty.begin() + static_cast<std::ptrdiff_t>(synced));
            throw;
        }
        m_dirty.clear();
        count += reportRefused(ready);

        int milliseconds = -1;
        // Refused descriptors already count as ready, so epoll is only polled, not waited on.
        if (count != 0) {
            milliseconds = 0;
        } else if (timeout) {
            base::Timeout left(*timeout);
            left -= base::Timeout(base::Timestamp::now() - start);
            // Without a time-out, -1 waits without end; e.g. a 2 s time-out with 0.5 s spent
            // leaves 1.5 s.
            milliseconds = net::toMilliseconds(left);
        }
        int result;
        bool polled = false;
        do {
            // Only the first successful call may block; a full batch is followed by non-blocking
            // calls that drain the rest.
            result = ::epoll_wait(m_epoll, m_events.data(), EVENTS_PER_CALL, polled ? 0 : milliseconds);
            if (result < 0) {
                if (errno != EINTR)
                    throw io::UnixIoException::fromErrno("epoll_wait", errno, __FILE__, __LINE__);
                continue;
            }
            polled = true;
            for (int i = 0; i < result; ++i)
                count += report(m_events[static_cast<std::size_t>(i)], ready);
        } while (result < 0 || result == EVENTS_PER_CALL);
        // Reports that nobody wanted (a descriptor left armed) are no
        // readiness: wait on for what is left of the time.
        if (count != 0 || milliseconds == 0)
            break;
    }
    if (timeout)
        *timeout -= base::Timeout(base::Timestamp::now() - start);
    return count;
}

} // namespace scheduler
} // namespace tamrix
