// An exclusive lock that one running process holds on a lock file for as
// long as it lives, so that a second process started on the same thing
// (for a daemon: its working directory, where it keeps files that another
// instance would take for its own) refuses to start instead of sharing it.
//
// The lock is a BSD lock (flock), which belongs to the open file
// description and not to the process: a child of fork() shares it, so a
// daemon keeps it when it detaches (the parents exit, the grandchild goes
// on holding the descriptor) and when its supervisor runs it in a child.
// It ends when the last descriptor of that description is closed, also by
// a process killed outright, so no crash leaves a stale lock behind. The
// descriptor is close-on-exec: no other program run later inherits it.
//
// The file holds the decimal pid of the holder and a line feed, for the
// refusal's message and the operator; the lock, not the content, decides.
// The file is never removed: a removal would let a third process lock a
// new file of the same name while the holder still locks the old one.
//
// Failures, all IoExceptions: another holder is "another instance
// (process <pid>) holds the lock file '<path>'" (without the parenthesis
// while the holder has not written its pid yet); a failed call is "cannot
// lock '<path>'" or "cannot write lock file '<path>'", ": " and the call's
// failure ("open", "open: Not a regular file", "open: More than one link
// to the file", "flock", "ftruncate", "write").
#pragma once

#include "libio/Path.h"

namespace tamrix {
namespace util {

class InstanceLock {
public:
    // Opens the file (created with mode 0644 when missing; a symbolic link,
    // anything but a regular file and a file with another name (a hard
    // link) are refused), locks it without waiting and writes the own pid
    // into it.
    explicit InstanceLock(const io::Path& path);
    // Closes the descriptor: the lock ends once no forked child shares it.
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Writes the own pid again, for a holder whose pid changed by a fork
    // (a daemon that detached).
    void writePid();

    const io::Path& path() const { return m_path; }

private:
    io::Path m_path;
    int m_fd;
};

} // namespace util
} // namespace tamrix
