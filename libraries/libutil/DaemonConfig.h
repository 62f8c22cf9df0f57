// The Unix start-up settings of a daemon, filled from the command line and
// the configuration file and copied with the configuration: root and
// working directory, pid file, user and group to run as, detaching and the
// supervisor. Empty paths and names leave that step out. Plain value.
#pragma once

#include "libio/Path.h"

#include <string>

namespace tamrix {
namespace util {

struct DaemonConfig {
    // Names only: a number is looked up as a name.
    struct UserId {
        UserId() = default;
        UserId(const std::string& user, const std::string& group) : user(user), group(group) {}

        std::string user;  // empty: the user is not changed
        std::string group; // empty: the group is not changed
    };

    static constexpr bool DEFAULT_DAEMONIZE = false;
    static constexpr bool DEFAULT_NANNY = false;

    DaemonConfig() : daemonize(DEFAULT_DAEMONIZE), nanny(DEFAULT_NANNY) {}

    io::Path chrootDirectory;  // new root; empty: unchanged
    io::Path workingDirectory; // inside the new root; empty: unchanged
    io::Path pidFile;          // inside the new root, relative to the working directory
    UserId userId;
    bool daemonize; // detach into the background
    bool nanny;     // run under the supervisor, restarted when killed by a signal
};

} // namespace util
} // namespace tamrix
