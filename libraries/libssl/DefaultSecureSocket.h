// A TLS socket over one OpenSSL connection object that reads and writes the
// inner socket's non-blocking descriptor directly; the inner socket serves
// only for waiting and for the final shutdown. Every step that would block
// waits through the inner socket for exactly the direction OpenSSL asks
// for, so a fiber scheduler can run many connections on one thread.
//
// recv returns 0 at the end of the TLS stream: after the peer's close
// notification, and also when the peer ended the TCP connection without
// one (the application protocol must tell a complete message from a cut
// one, as SMTP does). Failed OpenSSL calls throw TlsError; waits that run
// out of time throw net::OperationTimedOut.
//
// Handed out by SecureSocketManager::open under one of two release
// policies: TrivialDelete while the handshake runs, Delete (closing
// handshake, then delete; a failure of the closing handshake is passed to
// the owning pointer) afterwards. The closing handshake sends the close
// notification and takes the peer's if it has come, without waiting for
// it; it runs at most once, also when it failed.
#pragma once

#include "libbase/UniquePtr.h"
#include "libssl/SecureSocket.h"
#include "libssl/TlsTags.h"

namespace tamrix {
namespace ssl {

class DefaultSecureSocketImpl;

// Waits of the closing handshake for the descriptor to take the close
// notification.
constexpr int MAX_SHUTDOWN_WAITS = 101;

class DefaultSecureSocket : public SecureSocket {
public:
    struct Delete {
        void operator()(DefaultSecureSocket* socket) const;
    };
    struct TrivialDelete {
        void operator()(DefaultSecureSocket* socket) const;
    };

    explicit DefaultSecureSocket(base::SharedPtr<net::Socket> socket);
    ~DefaultSecureSocket() override;

    using net::Socket::recv;
    using net::Socket::send;
    using net::Waitable::wait;

    // The handshakes; the time-out bounds the whole handshake.
    void open(const base::Timeout& timeout, TlsClientTag);
    void open(const base::Timeout& timeout, TlsServerTag);
    void handshake(const base::Timeout& timeout);
    // The closing handshake alone; a null time-out takes the stored one
    // (0: no limit).
    void shutdown(base::Timeout* timeout, TlsTag);

    void shutdown(net::IoFlags directions) override;
    std::size_t recv(void* buffer, std::size_t size, base::Timeout* timeout) override;
    std::size_t send(const void* data, std::size_t size, base::Timeout* timeout) override;
    // Returns at once for read while OpenSSL holds decrypted data or the
    // stream has ended.
    void wait(net::IoFlags flags, base::Timeout* timeout) override;

    Certificate peerCertificate() const override;
    std::list<Certificate> peerCertificateChain() const override;
    Cipher cipher() const override;
    void setShutdownTimeout(const base::Timeout& timeout) override;
    const base::Timeout& shutdownTimeout() const override;
    void renegotiate(VerifyMode mode, const base::Timeout& timeout) override;

    DefaultSecureSocketImpl& impl() { return *m_impl; }

private:
    base::UniquePtr<DefaultSecureSocketImpl> m_impl;
};

} // namespace ssl
} // namespace tamrix
