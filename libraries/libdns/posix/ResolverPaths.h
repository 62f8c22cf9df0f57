// Where the resolver finds the host's files: the resolver configuration,
// the host configuration, the name-service switch file, the hosts file and
// the random source whose readability the DNS client checks; and the host
// name that gives the default search domain. The process-wide record starts
// with the system's paths and gethostname(); install() replaces it, which
// only tests do, to point the readers at files of their own. Reading and
// installing are locked; nothing fails but memory.
#pragma once

#include <string>

namespace tamrix {
namespace dns {

extern const char* const RESOLV_CONF_PATH;
extern const char* const HOST_CONF_PATH;
extern const char* const NSSWITCH_CONF_PATH;
extern const char* const HOSTS_PATH;
extern const char* const RANDOM_SOURCE_PATH;

struct ResolverPaths {
    ResolverPaths();

    std::string resolvConf;
    std::string hostConf;
    std::string nsswitchConf;
    std::string hosts;
    std::string randomSource;
    // When set, hostName stands for what gethostname() would give.
    bool fixedHostName;
    std::string hostName;

    // A copy of the installed record.
    static ResolverPaths current();
    static void install(const ResolverPaths& paths);
};

} // namespace dns
} // namespace tamrix
