#include "libdns/posix/ResolverPaths.h"

#include "libthread/Locked.h"
#include "libthread/Mutex.h"

namespace tamrix {
namespace dns {

const char* const RESOLV_CONF_PATH = "/etc/resolv.conf";
const char* const HOST_CONF_PATH = "/etc/host.conf";
const char* const NSSWITCH_CONF_PATH = "/etc/nsswitch.conf";
const char* const HOSTS_PATH = "/etc/hosts";
const char* const RANDOM_SOURCE_PATH = "/dev/urandom";

namespace {

// Built on first use, so that a reader running during static
// initialisation finds them ready.
thread::Mutex& pathsMutex()
{
    static thread::Mutex mutex;
    return mutex;
}

ResolverPaths& installed() // guarded by pathsMutex()
{
    static ResolverPaths paths;
    return paths;
}

} // namespace

ResolverPaths::ResolverPaths()
    : resolvConf(RESOLV_CONF_PATH),
      hostConf(HOST_CONF_PATH),
      nsswitchConf(NSSWITCH_CONF_PATH),
      hosts(HOSTS_PATH),
      randomSource(RANDOM_SOURCE_PATH),
      fixedHostName(false)
{
}

ResolverPaths ResolverPaths::current()
{
    thread::Locked lock(pathsMutex());
    return installed();
}

void ResolverPaths::install(const ResolverPaths& paths)
{
    ResolverPaths copy(paths);
    thread::Locked lock(pathsMutex());
    installed() = std::move(copy);
}

} // namespace dns
} // namespace tamrix
