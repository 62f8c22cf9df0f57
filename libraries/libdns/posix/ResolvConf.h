// The host's resolver configuration as one process-wide, read-only record:
// name servers, search list, the order of the name sources ("b" DNS, "f"
// the hosts file), sort list and options. Filled from the resolver
// configuration file, LOCALDOMAIN, RES_OPTIONS, the host name, the host
// configuration file (or RESOLV_HOST_CONF), RESOLV_SERV_ORDER and the
// name-service switch file, later sources overriding earlier ones.
// instance() loads it on first use and hands out snapshots; reload() reads
// everything again and installs the new record only when that succeeded,
// so a broken or vanished file leaves the running configuration in place.
// A published record is never changed. Failures of filling: the resolver
// configuration file's open, read or hard grammar errors, gethostname's
// error, and "no nameservers defined" (all io::IoExceptions); they reach the
// caller of the first load.
#pragma once

#include "libbase/SharedPtr.h"
#include "libnet/IpAddress.h"
#include "libnet/Netmask.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace dns {

class ResolvConf {
public:
    struct Options {
        static constexpr std::uint32_t DEFAULT_NDOTS = 1;
        static constexpr double DEFAULT_TIMEOUT = 5.0;
        static constexpr std::uint32_t DEFAULT_ATTEMPTS = 2;

        Options();

        bool debug;
        std::uint32_t ndots;
        // Seconds.
        double timeout;
        std::uint32_t attempts;
        bool rotate;
        bool noCheckNames;
        bool inet6;
    };

    static const char* const DEFAULT_LOOKUP;

    ResolvConf();

    // Fills this record from the sources; only for a record not yet
    // published.
    void init();

    // Publishes a configuration unless one is there; true when this call
    // did.
    static bool load();
    static base::SharedPtr<ResolvConf> instance();
    static void reload();

    std::vector<net::IpAddress> nameservers;
    std::vector<std::string> search;
    std::string lookup;
    std::vector<net::Netmask> sortlist;
    Options options;
};

} // namespace dns
} // namespace tamrix
