// Turns host names into IP addresses and addresses back into names. The
// forward lookup fills the caller's vector with every address of a name,
// the reverse one returns the name of an address; the convenience lookup
// returns one address of a name chosen at random, each listed address
// equally likely. Implementations raise a ResolverException (NameNotFound
// for a name that cannot be resolved); a lookup that yields no address is
// an assertion failure of the random choice.
#pragma once

#include "libbase/Virtual.h"

#include <string>
#include <vector>

namespace tamrix {
namespace net {

class IpAddress;

class Resolver : public base::Virtual {
public:
    ~Resolver() override;

    virtual void lookup(const std::string& name, std::vector<IpAddress>* addresses) = 0;
    virtual std::string lookup(const IpAddress& address) = 0;

    IpAddress lookup(const std::string& name);
    IpAddress lookup(const char* name);
};

} // namespace net
} // namespace tamrix
