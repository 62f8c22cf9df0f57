/*
 * Derives the single-address lookups from the vector-filling forward lookup.
 */
#include "libnet/Resolver.h"

#include "libbase/Random.h"
#include "libbase/StdRandom.h"
#include "libnet/IpAddress.h"

namespace tamrix {
namespace net {

Resolver::~Resolver() = default;

IpAddress Resolver::lookup(const std::string& name)
{
    std::vector<IpAddress> all;
    lookup(name, &all);
    // Picks one address uniformly from every address found, drawing on the shared random source.
    return base::randomElement(base::StdRandom::instance(), all.begin(), all.end());
}

IpAddress Resolver::lookup(const char* name)
{
    return lookup(std::string(name));
}

} // namespace net
} // namespace tamrix
