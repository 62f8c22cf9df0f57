// The pieces of the start-up sequence that Daemon::start and the Unix
// functions share: ids looked up together (a user's primary group from the
// same lookup), the identity change with the supplementary groups, and the
// pid file opened safely and written. Failures as in Unix.h; the pid file's
// open fails with "open" (also "open: Not a regular file") or "ftruncate".
#pragma once

#include <cstdint>
#include <string>

namespace tamrix {
namespace io {
class Path;
}

namespace util {
namespace impl {

struct Identity {
    Identity() : hasUser(false), uid(0), primaryGid(0), hasGroup(false), gid(0) {}

    bool hasUser;
    std::uint32_t uid;
    std::uint32_t primaryGid; // of the user
    bool hasGroup;
    std::uint32_t gid;
};

// The group first, then the user; empty names are not looked up.
Identity lookupIdentity(const std::string& user, const std::string& group);
// As root the supplementary groups become the new group: the named one, or
// the user's primary group when only a user is named, which then becomes
// the group too. Then setgid and setuid.
void assumeIdentity(const Identity& identity);

// Opened for writing without following a symbolic link or blocking on a
// FIFO, created with mode 0644 when missing, close-on-exec; refused unless
// it is a regular file; only then truncated. Returns the descriptor.
int openPidfile(const io::Path& path);
// Writes "<pid>\n" through an output stream and closes the descriptor (also
// when writing fails).
void writePid(int fd);

// Closes a descriptor, ignoring any failure (for guards and error paths).
void closeQuietly(int fd);

} // namespace impl
} // namespace util
} // namespace tamrix
