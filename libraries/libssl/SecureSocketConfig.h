// The settings of one TLS context: the side of its connections, how the
// peer's certificate is handled, the chain depth, and the own certificate,
// certificate chain and private key files (each optional). A plain
// copyable record; the constructor sets the defaults.
#pragma once

#include "libbase/Maybe.h"
#include "libio/Path.h"
#include "libssl/TlsParty.h"
#include "libssl/VerifyMode.h"

namespace tamrix {
namespace ssl {

class SecureSocketConfig {
public:
    static constexpr TlsParty DEFAULT_TLS_PARTY = TLS_CLIENT;
    static constexpr VerifyMode DEFAULT_VERIFY_PEER = VERIFY_NONE;
    static constexpr int DEFAULT_VERIFY_DEPTH = 9;

    SecureSocketConfig();

    TlsParty tlsParty;
    VerifyMode verifyPeer;
    // CA certificates allowed above the peer's own.
    int verifyDepth;
    // One PEM certificate for the own side.
    base::Maybe<io::Path> certificate;
    // The own certificate followed by its chain.
    base::Maybe<io::Path> certificateChain;
    base::Maybe<io::Path> privateKey;
};

} // namespace ssl
} // namespace tamrix
