// The Unix identity and process functions behind a daemon's start-up: user
// and group ids by name and their change, working and root directory
// changes, standard-stream redirection, detaching into the background, pid
// files, and host and user names. A failing system call is an
// io::IoException whose message is the call's name, ": " and the system's
// error text; the entries below name the calls.
//
// One setting belongs here, set at start-up before changeRoot runs: the
// host name changeRoot resolves before the root changes (default
// DEFAULT_CHROOT_LOOKUP_HOST, "localhost").
#pragma once

#include "libbase/SharedPtr.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace io {
class DiskFile;
class Path;
}

namespace util {

inline const std::string DEFAULT_CHROOT_LOOKUP_HOST = "localhost";

void setChrootLookupHost(const std::string& name);
std::string chrootLookupHost();

// The real user id of the process.
std::uint32_t getUserId();
// Lookups by name (a number is looked up as a name). An empty name is
// debug::InvalidArgumentException "Empty user id" / "Empty group id"; an
// unknown one "getpwnam_r: cannot get user name" / "getgrnam_r: cannot get
// group name"; other failures "getpwnam_r" / "getgrnam_r".
std::uint32_t getUserId(const std::string& name);
std::uint32_t getGroupId(const std::string& name);

// setgid / setuid.
void changeGroupId(std::uint32_t gid);
void changeUserId(std::uint32_t uid);
void changeGroupId(const std::string& name);
void changeUserId(const std::string& name);
// Both by name (either may be empty: unchanged), looked up first; as root
// the supplementary groups become the new group (the user's primary group
// when only a user is given), then the group and then the user change.
void changeIdentity(const std::string& user, const std::string& group);

// chdir.
void changeDirectory(const io::Path& path);
// Prepares for and makes the root change: seeds the cryptographic random
// generator, reloads the resolver files (dns::reload), resolves the lookup
// host with the system resolver (a name
// that does not exist is ignored) and connects to the system log while the
// system's files are still reachable; then "chdir" into the path and
// "chroot" there. The new root is the working directory.
void changeRoot(const io::Path& path);

// Puts the file's descriptor on fd: "close", "dup2".
void redirect(int fd, const base::SharedPtr<io::DiskFile>& file);
// Redirects standard input, output and error to the files ("/dev/null" for
// a missing one), then detaches: "fork" (the parent ends with status 0),
// "setsid", "fork" again (the first child ends). Returns in the grandchild.
void daemonize(const base::SharedPtr<io::DiskFile>& in, const base::SharedPtr<io::DiskFile>& out,
               const base::SharedPtr<io::DiskFile>& err);

// Writes the own process id in decimal and a line feed into the file,
// opened as the start-up does (a regular file, no symbolic link followed,
// truncated). Removes the file only when it holds the own process id.
// Failures carry the path in front of their message.
void writePidfile(const io::Path& path);
void removePidfile(const io::Path& path);

// uname's node name: "uname".
std::string getHostname();
// The canonical name the system resolver reports: "getaddrinfo" with the
// resolver's error text, also when it reports no canonical name.
std::string getCanonicalName(const std::string& host);
std::string getFqdn();
// The name of a user id: "getpwuid".
std::string getUsername(std::uint32_t uid);
std::string getUsername();

} // namespace util
} // namespace tamrix
