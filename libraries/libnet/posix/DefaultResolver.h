// The system's resolver: getaddrinfo for names, getnameinfo for addresses,
// asked again on every call (nothing is cached) and blocking the calling
// thread meanwhile. resolve reports how a lookup ended as a code: a name
// that does not exist, a temporary and a permanent failure of the name
// service; lookup turns each of the three into NameNotFound. Failures that
// are not about the name throw debug::Exception "Name resolution failed"
// (not a ResolverException), memory exhaustion std::bad_alloc, and invalid
// arguments to the system calls are assertion failures. One process-wide
// instance; safe from any thread.
#pragma once

#include "libbase/Singleton.h"
#include "libnet/Resolver.h"

#include <string>
#include <vector>

namespace tamrix {
namespace net {

class DefaultResolver : public Resolver, public base::Singleton<DefaultResolver> {
public:
    // The codes of resolve.
    enum Result { FOUND = 0, NO_SUCH_NAME = 1, TEMPORARY_FAILURE = 2, PERMANENT_FAILURE = 3 };

    DefaultResolver();
    ~DefaultResolver() override;

    using Resolver::lookup;
    // Every address found, IPv4 and IPv6 in the system's order, duplicates
    // kept (the system lists an address once for each socket type).
    void lookup(const std::string& name, std::vector<IpAddress>* addresses) override;
    std::string lookup(const IpAddress& address) override;

    // On success the vector (if any) is replaced by the addresses found; on
    // any other outcome it is left as it was.
    virtual int resolve(const std::string& name, std::vector<IpAddress>* addresses);
    // Only a registered name counts: an address without one gives
    // NO_SUCH_NAME, never its numeric form.
    virtual int resolve(const IpAddress& address, std::string* name);

    int resolve(const char* name, std::vector<IpAddress>* addresses);
};

} // namespace net
} // namespace tamrix
