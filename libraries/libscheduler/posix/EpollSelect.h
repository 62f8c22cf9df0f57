// The select of the fiber scheduler: the registration table and the
// behaviour of the poll-based select (readiness per direction, an error or
// hang-up reported as ready with an empty set, a time-out returning 0 and
// lowered by the time spent, a negative descriptor never ready), but waited
// on through epoll, so
// that a wait costs in proportion to the descriptors that are ready rather
// than to all that are registered. A server's scheduler keeps every idle
// connection registered while it serves the few that are busy.
//
// The kernel's interest list follows the table lazily: a descriptor is
// armed for one report (one-shot) with the union of the directions its
// waitables want, and is re-armed only when a report has used it up, more
// is wanted, or it comes back after a time without waitables; a waitable
// that leaves the table leaves its descriptor armed until its next report,
// which is then dropped. Each arming carries a
// generation, so a report for a descriptor number that has since been
// closed and reused is recognised and dropped. A descriptor epoll refuses
// is reported on every wait as poll reports it: a regular file ready for
// what is wanted, a closed descriptor ready with an empty set. Unlike poll,
// a descriptor closed while it is armed leaves the kernel's list unreported,
// so nobody may close a descriptor while another fiber waits on it. Fails with io::IoException ("epoll_create1", "epoll_ctl",
// "epoll_wait"); a signal does not end the wait. One thread at a time.
#pragma once

#include "libnet/posix/DefaultSelect.h"

#include <sys/epoll.h>

#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

namespace tamrix {
namespace scheduler {

class EpollSelect : public net::DefaultSelect {
public:
    // Reports taken from the kernel per call; more are taken by further
    // calls that do not wait, so every ready waitable is still reported.
    static constexpr int EVENTS_PER_CALL = 256;

    EpollSelect();
    ~EpollSelect() override;
    EpollSelect(const EpollSelect&) = delete;
    EpollSelect& operator=(const EpollSelect&) = delete;

    using Select::wait;
    net::IoFlags add(base::SharedPtr<net::Waitable> waitable, net::IoFlags flags) override;
    net::IoFlags remove(base::SharedPtr<net::Waitable> waitable, net::IoFlags flags) override;
    std::size_t wait(net::WaitableMap& ready, base::Timeout* timeout) override;

private:
    // What the kernel holds for one descriptor number.
    struct Kernel {
        Kernel() : generation(0), armed(0), registered(false), unverified(false), dirty(false), refusal(0) {}
        // Of the last registration; reports carry it.
        std::uint32_t generation;
        // The events last armed, EPOLLONESHOT included; 0 once a report
        // has used them up.
        std::uint32_t armed;
        // Added by this select and not known to be gone.
        bool registered;
        // The descriptor had no waitable for a while: the number may have
        // been closed and taken by another socket meanwhile, so what armed
        // says is no longer known to be its.
        bool unverified;
        // In m_dirty: to be brought in line before the next wait.
        bool dirty;
        // The errno of epoll_ctl's refusal (EPERM, EBADF), or 0.
        int refusal;
    };

    typedef std::vector<net::WaitableMap::const_iterator> Members;

    void touch(int fd);
    void sync(int fd);
    void refuse(int fd, int error);
    std::size_t reportRefused(net::WaitableMap& ready);
    // Enters the waitables of one report into ready; their number.
    std::size_t report(const epoll_event& event, net::WaitableMap& ready);

    int m_epoll;
    // The waitables of the table by the descriptor they were entered with.
    std::unordered_map<int, Members> m_members;
    std::unordered_map<const net::Waitable*, int> m_handles;
    // Indexed by descriptor number.
    std::vector<Kernel> m_kernel;
    std::vector<int> m_dirty;
    // Descriptors refused by epoll while they have waitables.
    std::set<int> m_refused;
    std::vector<epoll_event> m_events;
};

} // namespace scheduler
} // namespace tamrix
