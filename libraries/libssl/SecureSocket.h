// A socket that speaks TLS over an inner, connected plain socket: the
// socket operations carry plaintext, and six TLS operations give the peer's
// certificate and chain, the negotiated cipher, the closing-handshake
// time-out and renegotiation. It waits through the inner socket's wait and
// reports the inner descriptor. Made by SecureSocketManager::open.
#pragma once

#include "libnet/SocketWrapper.h"
#include "libssl/Cipher.h"
#include "libssl/VerifyMode.h"

#include <list>

namespace tamrix {
namespace base {
class Timeout;
}

namespace ssl {

class Certificate;

class SecureSocket : public net::SocketWrapper {
public:
    explicit SecureSocket(base::SharedPtr<net::Socket> socket);
    ~SecureSocket() override;

    // Throws TlsError "no peer certificate" when the peer sent none.
    virtual Certificate peerCertificate() const = 0;
    // The peer's own certificate first; empty when it sent none.
    virtual std::list<Certificate> peerCertificateChain() const = 0;
    virtual Cipher cipher() const = 0;
    // 0: the closing handshake waits without limit.
    virtual void setShutdownTimeout(const base::Timeout& timeout) = 0;
    virtual const base::Timeout& shutdownTimeout() const = 0;
    virtual void renegotiate(VerifyMode mode, const base::Timeout& timeout) = 0;
};

} // namespace ssl
} // namespace tamrix
