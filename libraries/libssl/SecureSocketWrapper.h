// A TLS socket laid over another one: the socket operations go to a data
// socket (a decorator's wrapper around the TLS socket, for example), the
// TLS operations to the TLS socket, unchanged, exceptions included.
#pragma once

#include "libssl/SecureSocket.h"

namespace tamrix {
namespace ssl {

class SecureSocketWrapper : public SecureSocket {
public:
    SecureSocketWrapper(base::SharedPtr<SecureSocket> secure, base::SharedPtr<net::Socket> socket);
    explicit SecureSocketWrapper(base::SharedPtr<SecureSocket> secure);
    ~SecureSocketWrapper() override;

    using net::Waitable::wait;
    // Waits through the data socket, so that a TLS socket underneath can
    // answer from the data OpenSSL has buffered.
    void wait(net::IoFlags flags, base::Timeout* timeout) override;

    Certificate peerCertificate() const override;
    std::list<Certificate> peerCertificateChain() const override;
    Cipher cipher() const override;
    void setShutdownTimeout(const base::Timeout& timeout) override;
    const base::Timeout& shutdownTimeout() const override;
    void renegotiate(VerifyMode mode, const base::Timeout& timeout) override;

private:
    base::SharedPtr<SecureSocket> m_secure;
};

} // namespace ssl
} // namespace tamrix
