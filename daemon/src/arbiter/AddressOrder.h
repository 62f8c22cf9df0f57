// The order of the recipient maps and sets of the arbiter: mail addresses
// compared without regard to letter case, so that one recipient written
// twice in different case is one entry (net::EmailAddress's own operator<
// is exact).
#pragma once

#include "libnet/EmailAddress.h"

namespace tamrix {
namespace sorvane {
namespace arbiter {

struct AddressOrder {
    bool operator()(const net::EmailAddress& a, const net::EmailAddress& b) const { return net::lessNoCase(a, b); }
};

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
