// One TLS validation of a policy: the TLS a client must have used, chosen
// either by the sender's domain or by the client's network (never both).
// A plain record: no pattern, no requirement.
#pragma once

#include "common/Encryption.h"
#include "libbase/BitFlags.h"
#include "libnet/DomainName.h"
#include "libnet/Netmask.h"
#include "libnet/ScopeFlags.h"

#include <list>
#include <utility>

namespace tamrix {
namespace sorvane {
namespace smtpin {

struct Validation {
    typedef std::pair<net::DomainName, base::BitFlags<net::DomainScopeFlags, 32>> DomainPattern;

    std::list<DomainPattern> senders;
    std::list<net::Netmask> clients;
    common::Encryption encryption;
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
