// A mechanism of an SPF record: answers whether the client address
// matches. The mechanisms that ask DNS count themselves on the
// evaluation's LookupCounter before they ask anything. Failures of match:
// PermanentError from the counter or a nested record, TemporaryError for a
// DNS failure where RFC 4408 calls it one (SpfMechanismA, SpfMechanismMx,
// SpfMechanismInclude). One mechanism belongs to one rule on one thread.
#pragma once

#include "libbase/Virtual.h"

namespace tamrix {
namespace net {
class IpAddress;
}

namespace spf {

class SpfMechanism : public base::Virtual {
public:
    ~SpfMechanism() override;

    virtual bool match(const net::IpAddress& client) = 0;
};

} // namespace spf
} // namespace tamrix
