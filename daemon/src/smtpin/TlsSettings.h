// The inbound TLS settings: the server's own certificate and private key
// files (each optional), the TLS policies in file order, the default policy
// (the tls section's own lines, covering every recipient) and the client
// networks never asked for a certificate. A plain record, all unset and
// empty by default.
#pragma once

#include "libbase/Maybe.h"
#include "libio/Path.h"
#include "libnet/IpAddressScope.h"
#include "smtpin/Policy.h"

#include <list>

namespace tamrix {
namespace sorvane {
namespace smtpin {

struct TlsSettings {
    base::Maybe<io::Path> Certificate;
    base::Maybe<io::Path> PrivateKey;
    std::list<Policy> policies;
    Policy defaultPolicy;
    net::IpAddressScope<bool> TlsVerificationException;
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
